#include "TSCSVProposal.h"

#include "TSTextCodec.h"

#include <algorithm>
#include <vector>

namespace {

// The field count of each of the first complete records of the text for one separator;
// quoted fields may hold separators and line ends.
std::vector<int> fieldCounts(QStringView text, QStringView separator, bool wholeFile)
{
    std::vector<int> counts;
    int fields = 1;
    bool quoted = false;
    bool any = false;
    for (qsizetype i = 0; i < text.size() && int(counts.size()) < TSCSVProposal::Lines; ++i) {
        const QChar c = text[i];
        if (c == u'"') {
            quoted = !quoted;
            any = true;
        } else if (!quoted && (c == u'\n' || c == u'\r')) {
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            if (any)
                counts.push_back(fields);
            fields = 1;
            any = false;
        } else if (!quoted && text.mid(i).startsWith(separator)) {
            ++fields;
            any = true;
            i += separator.size() - 1;
        } else {
            any = true;
        }
    }
    // A last line without its end counts only when the text is the whole file.
    if (wholeFile && any && !quoted && int(counts.size()) < TSCSVProposal::Lines)
        counts.push_back(fields);
    return counts;
}

bool isValidUTF8(QByteArrayView bytes, bool wholeFile)
{
    qsizetype i = 0;
    const qsizetype n = bytes.size();
    while (i < n) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        int length;
        if (b < 0x80)
            length = 1;
        else if (b >= 0xC2 && b <= 0xDF)
            length = 2;
        else if (b >= 0xE0 && b <= 0xEF)
            length = 3;
        else if (b >= 0xF0 && b <= 0xF4)
            length = 4;
        else
            return false;
        if (i + length > n)
            return !wholeFile;  // a sequence cut by the end of the head
        for (int k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(bytes[i + k]) & 0xC0) != 0x80)
                return false;
        const auto second = static_cast<unsigned char>(length > 1 ? bytes[i + 1] : 0);
        if ((b == 0xE0 && second < 0xA0) || (b == 0xED && second > 0x9F) || (b == 0xF0 && second < 0x90)
            || (b == 0xF4 && second > 0x8F))
            return false;
        i += length;
    }
    return true;
}

} // namespace

QString TSCSVProposal::separatorOf(QByteArrayView head, const QStringList& candidates, const QString& preferred, bool wholeFile)
{
    QString text;
    if (head.startsWith("\xFF\xFE") || head.startsWith("\xFE\xFF"))
        text = TSTextCodec::decode(head, head.startsWith("\xFF\xFE") ? TSTextCodec::UTF16LittleEndian : TSTextCodec::UTF16BigEndian);
    else
        text = QString::fromLatin1(head.data(), head.size());  // separators are ASCII: multibyte text never holds them
    QString best;
    int bestFields = 0;
    for (const QString& candidate : candidates) {
        if (candidate.isEmpty())
            continue;
        const std::vector<int> counts = fieldCounts(text, candidate, wholeFile);
        if (counts.empty() || counts.front() < 2)
            continue;
        bool even = true;
        for (int count : counts)
            even = even && count == counts.front();
        if (!even)
            continue;
        if (candidate == preferred)
            return candidate;
        if (counts.front() > bestFields) {
            best = candidate;
            bestFields = counts.front();
        }
    }
    return best;
}

quint32 TSCSVProposal::encodingOf(QByteArrayView head, bool wholeFile)
{
    if (head.startsWith("\xEF\xBB\xBF"))
        return TSTextCodec::UTF8;
    // Text of ASCII alone reads the same in every encoding offered: the preference holds.
    const bool ascii = std::all_of(head.begin(), head.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (ascii)
        return 0;
    return isValidUTF8(head, wholeFile) ? quint32(TSTextCodec::UTF8) : 0;
}
