#include "TSXLSGlobalsHandler.h"

#include "TSXLSXfRecord.h"

bool TSXLSGlobalsHandler::handleXf(const TSXLSXfRecord& record)
{
    return record.layout() != TSXLSXfRecord::Layout::Unexpected;
}
