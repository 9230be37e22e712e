#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <cstdint>
#include <unordered_map>
#include <vector>

// Builds a binary property list ("bplist00") object by object and writes it in one pass.
// libplist's own writer slows down quadratically with the number of distinct values
// (a fixed-size hash table), which a clipboard archive of 100,000 cells would feel, so the
// keyed archiver writes through this class and reads back through libplist.
// Strings, numbers and UIDs are stored once per value; containers are never shared.
class BinaryPropertyListWriter {
public:
    using Ref = std::uint32_t;

    Ref addBool(bool value);
    Ref addInteger(std::int64_t value);
    Ref addReal(double value);
    Ref addDate(double secondsSince2001);
    Ref addString(const QString& value);
    Ref addData(const QByteArray& value);
    Ref addUid(std::uint64_t value); // at most 32 bits
    Ref addArray();
    Ref addDictionary();

    void append(Ref array, Ref value);
    // `key` must be a string; a key that is already there gets the new value.
    void setValue(Ref dictionary, Ref key, Ref value);
    std::size_t arraySize(Ref array) const;

    QByteArray finish(Ref top) const;

private:
    struct Container {
        bool dictionary = false;
        std::vector<Ref> keys; // dictionaries only
        std::vector<Ref> values;
    };
    struct Object {
        std::int64_t scalarOffset = -1; // into m_scalars, or -1 for a container
        std::uint32_t container = 0;
    };

    Ref addScalar(const QByteArray& encoded);
    Container& container(Ref ref);
    const Container& container(Ref ref) const;

    std::vector<Object> m_objects;
    std::vector<Container> m_containers;
    QByteArray m_scalars;
    QHash<QString, Ref> m_strings;
    std::unordered_map<std::int64_t, Ref> m_integers;
    std::unordered_map<std::uint64_t, Ref> m_reals; // by bit pattern
    std::unordered_map<std::uint64_t, Ref> m_uids;
    Ref m_bools[2] = {0, 0};
    bool m_haveBool[2] = {false, false};
};

// Checks the structure of a binary property list before libplist parses it: libplist 2.2
// recurses once per nesting level and copies shared containers, so a crafted file of a
// few kilobytes could exhaust the stack or the memory. Accepts only well-formed files whose
// containers nest at most `maxDepth` levels and whose expanded tree stays proportional to
// the file. On failure `problem` says why.
bool checkBinaryPropertyList(const QByteArray& data, int maxDepth, QString* problem);
