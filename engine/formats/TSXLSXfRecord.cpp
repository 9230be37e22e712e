#include "TSXLSXfRecord.h"

#include "TSXLSGlobalsRecords.h"

std::unique_ptr<TSXLSXfRecord> TSXLSXfRecord::recordWithRecord(const TSXLSRecord& record, int version)
{
    const TSXLSXfRecord merged(record);
    if (merged.data().size() == TSXLSXfRecord8::Length && version == TSXLSBofRecord::BIFF8)
        return std::make_unique<TSXLSXfRecord8>(merged);
    if (merged.data().size() == TSXLSXfRecord5::Length && version == 0x0500)
        return std::make_unique<TSXLSXfRecord5>(merged);
    return std::make_unique<TSXLSXfRecord>(merged);
}
