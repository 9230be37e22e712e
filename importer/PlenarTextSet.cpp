#include "PlenarTextSet.h"

#include <QHashFunctions>

#include <cstring>

std::size_t PlenarTextSet::Hash::operator()(const Span& span) const
{
    return qHash(QByteArrayView(joined->constData() + span.offset, span.length));
}

bool PlenarTextSet::Equal::operator()(const Span& a, const Span& b) const
{
    return a.length == b.length && std::memcmp(joined->constData() + a.offset, joined->constData() + b.offset, std::size_t(a.length)) == 0;
}

PlenarTextSet::PlenarTextSet() : m_texts(16, Hash{&m_joined}, Equal{&m_joined}) {}

bool PlenarTextSet::add(QStringView text)
{
    // The candidate goes at the end of the joined text, where it stays only when it is new.
    const qsizetype before = m_joined.size();
    if (before > 0)
        m_joined.append('\n');
    const qsizetype offset = m_joined.size();
    m_joined.append(text.toUtf8());
    if (m_texts.insert(Span{offset, m_joined.size() - offset}).second)
        return true;
    m_joined.truncate(before);
    return false;
}
