/*
 * Builds the counter list as CP932 text in memory and hands it to the atomic writer only when
 * every line has converted. A count that cannot be converted therefore stops the save before the
 * target file is touched.
 */
#include "dialogs/CountFile.h"

#include "platform/AtomicFile.h"

#include <QByteArray>
#include <cerrno>
#include <iconv.h>

namespace {

// UTF-8 text in CP932; false when it has no CP932 form.
bool ToCp932(const QByteArray& utf8, std::string& out)
{
    // Each call opens and closes its own converter, so no state passes between lines.
    iconv_t cd = iconv_open("CP932", "UTF-8");
    if (cd == iconv_t(-1))
        return false;
    // Twice the UTF-8 length plus 4 leaves ample room, as CP932 needs at most two bytes a
    // character. Only the part actually written is appended to out.
    std::string buffer(size_t(utf8.size()) * 2 + 4, '\0');
    char* in = const_cast<char*>(utf8.constData());
    size_t inLeft = size_t(utf8.size());
    char* dst = buffer.data();
    size_t outLeft = buffer.size();
    const size_t done = iconv(cd, &in, &inLeft, &dst, &outLeft);
    iconv_close(cd);
    if (done == size_t(-1))
        return false;
    out.append(buffer.data(), buffer.size() - outLeft);
    return true;
}

}  // namespace

bool FormatCountFile(const std::vector<QString>& counts, bool tabs, std::string& bytes)
{
    bytes.clear();
    for (size_t i = 0; i < counts.size(); ++i) {
        const QString format = tabs ? QStringLiteral("%1\t%2\r\n") : QStringLiteral("%1,%2\r\n");
        // Both values go into one arg call, so a count that itself contains %1 is not expanded
        // again.
        const QString line = format.arg(QString::number(i + 1), counts[i]);
        // On failure bytes keeps the lines converted so far; callers must go by the return value.
        if (!ToCp932(line.toUtf8(), bytes))
            return false;
    }
    return true;
}

bool WriteCountFile(const std::u16string& path, const std::vector<QString>& counts, bool tabs)
{
    std::string bytes;
    if (!FormatCountFile(counts, tabs, bytes))
        return false;
    return WriteFileAtomic(QString::fromStdU16String(path).toStdString(), bytes);
}
