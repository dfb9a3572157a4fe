/*
 * Smooths readings through a ring of ten values, where m_Index first counts the values kept and
 * later marks the slot whose turn it is.
 */
#include "app/TemperatureHistory.h"

#include <cmath>

double CTemperatureHistory::Filter(double t)
{
    if (m_Filling) {
        if (m_Index < SIZE) {
            m_Values[m_Index++] = t;
            return t;
        }
        CleanOutliers();
        m_Filling = false;
        m_Index = 0;
        return t;
    }
    const double mean = Mean();
    // A NaN reading fails this comparison as well, so it never enters the full ring.
    if (std::fabs(mean - t) < MAX_DEVIATION)
        m_Values[m_Index] = t;
    else
        t = mean;
    // Moves on after a refused reading too, so that slot keeps its old value for another turn.
    m_Index = (m_Index + 1) % SIZE;
    return t;
}

void CTemperatureHistory::Reset()
{
    *this = CTemperatureHistory();
}

double CTemperatureHistory::Mean() const
{
    double sum = 0.0;
    for (double v : m_Values)
        sum += v;
    return sum / SIZE;
}

void CTemperatureHistory::CleanOutliers()
{
    const double mean = Mean();
    double squares = 0.0;
    for (double v : m_Values)
        squares += (v - mean) * (v - mean);
    const double limit = 2.0 * std::sqrt(squares / SIZE);
    for (double& v : m_Values)
        if (std::fabs(v - mean) > limit)
            v = mean;
}
