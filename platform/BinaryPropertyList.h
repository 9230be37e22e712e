#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <cstdint>
#include <vector>

// Builds a binary property list ("bplist00") object by object and writes it in one pass.
// libplist's own writer slows down quadratically with the number of distinct values
// (a fixed-size hash table), which a clipboard archive of 100,000 cells would feel, so the
// keyed archiver writes through this class and reads back through libplist.
// Strings, numbers and UIDs are stored once per value; containers are never shared.
// Everything costs constant time per object, and the whole file one pass.
class BinaryPropertyListWriter {
public:
    using Ref = std::uint32_t;

    Ref addBool(bool value);
    Ref addInteger(std::int64_t value);
    Ref addReal(double value);
    Ref addDate(double secondsSince2001);
    // `unique`: look for an equal string first (a caller that stores each text once itself
    // can skip that).
    Ref addString(const QString& value, bool unique = true);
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
    static constexpr Ref NoKey = 0xFFFFFFFFu;
    struct Object {
        std::int64_t scalarOffset = -1; // into m_scalars, or -1 for a container
        std::uint32_t container = 0;
    };
    // One member of a container. Members of all containers share one list (containers
    // fill up interleaved while nested objects are encoded); finish() sorts them out.
    struct Member {
        std::uint32_t container;
        Ref key; // NoKey in arrays
        Ref value;
    };

    Ref beginScalar();
    Ref addContainer(bool dictionary);
    std::uint32_t containerOf(Ref ref) const;

    std::vector<Object> m_objects;
    std::vector<bool> m_isDictionary; // per container
    std::vector<std::uint32_t> m_sizes; // members added per container
    std::vector<Member> m_members;
    QByteArray m_scalars;
    QHash<QString, Ref> m_strings;
    QHash<qint64, Ref> m_integers;
    QHash<quint64, Ref> m_reals; // by bit pattern
    std::vector<Ref> m_uids; // by UID value (UIDs are dense indexes); NoKey where none yet
    Ref m_bools[2] = {0, 0};
    bool m_haveBool[2] = {false, false};
};

// Checks the structure of a binary property list before libplist parses it: libplist 2.2
// recurses once per nesting level and copies shared containers, so a crafted file of a
// few kilobytes could exhaust the stack or the memory. Accepts only well-formed files whose
// containers nest at most `maxDepth` levels and whose expanded tree stays proportional to
// the file. On failure `problem` says why.
bool checkBinaryPropertyList(const QByteArray& data, int maxDepth, QString* problem);
