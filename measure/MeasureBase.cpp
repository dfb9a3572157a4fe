#include "measure/MeasureBase.h"

#include "platform/WideText.h"

#include <QTreeWidgetItem>
#include <charconv>
#include <string>

namespace {

std::u16string NumberText(double value, int decimals)
{
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    return std::u16string(buffer, result.ptr);
}

std::u16string NumberText(int32_t value)
{
    char buffer[16];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::u16string(buffer, result.ptr);
}

}  // namespace

const char16_t* UnitPrefix(MEASUREUNIT unit)
{
    static const char16_t* const prefixes[] = {u"u", u"m", u"c", u""};
    return unit >= 0 && unit <= 3 ? prefixes[unit] : u"";
}

int32_t CMeasureBase::AddRows()
{
    if (!m_hList || !m_Rows.Reserve(0))
        return 0;
    const int32_t row = m_hList->topLevelItemCount() + 1;
    auto* item = new QTreeWidgetItem(m_hList.data());
    item->setText(0, QString::number(row));
    item->setData(0, Qt::UserRole, QVariant::fromValue(m_Id));
    m_Rows[0] = row;
    return 1;
}

int32_t CMeasureBase::UpdateRows()
{
    return 0;
}

int32_t CMeasureBase::DeleteRows()
{
    if (!m_hList)
        return 0;
    for (int i = 0; i < m_hList->topLevelItemCount();) {
        QTreeWidgetItem* item = m_hList->topLevelItem(i);
        if (item->data(0, Qt::UserRole).toUInt() == m_Id && item->data(0, Qt::UserRole).isValid())
            delete m_hList->takeTopLevelItem(i);
        else
            ++i;
    }
    return 1;
}

int32_t CMeasureBase::SetRowIndex(int32_t row)
{
    if (!m_Rows.Reserve(0))
        return 0;
    m_Rows[0] = row;
    return 1;
}

int32_t CMeasureBase::FormatValue(char16_t* text, size_t cap, double value, int32_t number, int32_t withUnit,
                                  const char16_t* suffix)
{
    const int decimals = m_Decimals >= 2 && m_Decimals <= 9 ? m_Decimals : 1;
    std::u16string result;
    if (number > 0 && withUnit)
        result = NumberText(number) + u": ";
    result += NumberText(value, decimals);
    if (withUnit)
        result += UnitPrefix(m_Unit);
    if (suffix)
        result += suffix;
    CopyText(text, cap, result);
    return 1;
}

int32_t CMeasureBase::LoadFromRecord(const uint8_t* /*record*/, size_t /*size*/)
{
    return 0;
}
