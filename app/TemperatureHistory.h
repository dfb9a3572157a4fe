#pragma once
// The smoothing of the cooled heads' sensor temperature (kinds 19 and 21
// with the cooler on): the last ten readings, cleaned once when the history
// is full, and from then on each reading far from their mean replaced by it.
// One history serves both cameras.
#include <cstdint>

class CTemperatureHistory {
public:
    static constexpr int32_t SIZE = 10;
    // A reading this far from the mean (or farther) is replaced by the mean.
    static constexpr double MAX_DEVIATION = 15.0;

    // The value to show for reading t. While the history fills, the first
    // ten readings are kept as read; at the eleventh every kept value more
    // than two standard deviations from the mean becomes the mean, and t is
    // shown as read. From then on t stands (and replaces the oldest value)
    // when it is less than MAX_DEVIATION from the mean, else the mean is
    // shown and the history kept.
    double Filter(double t);
    // Empties the history; the next reading starts filling it again.
    void Reset();

    // The state, for the tests.
    const double* Values() const { return m_Values; }
    int32_t Index() const { return m_Index; }
    bool Filling() const { return m_Filling; }

private:
    double Mean() const;
    // Replaces every value farther than two standard deviations from the
    // mean by the mean.
    void CleanOutliers();

    double m_Values[SIZE] = {};
    int32_t m_Index = 0;
    bool m_Filling = true;
};
