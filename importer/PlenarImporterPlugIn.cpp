// The plug-in's entry points: the factory an indexer's plug-in loader calls, the COM-style
// instance it hands out, and GetMetadataForFile, which runs one import.

#include "PlenarImporter.h"
#include "PlenarMetadataImporter.h"

#include <QString>

#include <atomic>
#include <new>

namespace {

// One instance: the address of its first field is what the host holds.
struct MetadataImporterPluginType {
    // This must stay the first field. The host reads the instance pointer as a pointer to a
    // pointer to the interface table, so a field placed ahead of it would be taken for the table.
    MDImporterInterfaceStruct* conduitInterface;
    PlenarUUIDBytes factoryID;
    std::atomic<std::uint32_t> refCount;
};

MDImporterInterfaceStruct interfaceTable = {
    nullptr,
    MetadataImporterQueryInterface,
    MetadataImporterPluginAddRef,
    MetadataImporterPluginRelease,
    GetMetadataForFile,
};

PlenarUUIDBytes uuidFromString(const char* text)
{
    PlenarUUIDBytes uuid{};
    // The result is dropped because the callers here pass only the header's constants. A malformed
    // text would leave the bytes parsed before the fault, with zeros after them.
    PlenarUUIDBytesFromString(text, &uuid);
    return uuid;
}

MetadataImporterPluginType* instanceOf(void* thisInstance)
{
    return static_cast<MetadataImporterPluginType*>(thisInstance);
}

} // namespace

extern "C" {

void* MetadataImporterPluginFactory(void*, PlenarUUIDBytes typeID)
{
    if (!PlenarUUIDBytesEqual(typeID, uuidFromString(kMDImporterTypeID)))
        return nullptr;
    return AllocMetadataImporterPluginType(uuidFromString(PlenarImporterFactoryID));
}

void* AllocMetadataImporterPluginType(PlenarUUIDBytes factoryID)
{
    // The count starts at 1, the reference the caller of the factory owns. When memory runs out,
    // nothrow gives null, which the factory passes on, instead of an exception crossing the C
    // interface.
    auto* instance = new (std::nothrow) MetadataImporterPluginType{&interfaceTable, factoryID, {1}};
    return instance;
}

void DeallocMetadataImporterPluginType(void* thisInstance)
{
    delete instanceOf(thisInstance);
}

HRESULT MetadataImporterQueryInterface(void* thisInstance, PlenarUUIDBytes iid, void** interface)
{
    if (!interface)
        return E_NOINTERFACE;
    if (thisInstance
        && (PlenarUUIDBytesEqual(iid, uuidFromString(kMDImporterInterfaceID)) || PlenarUUIDBytesEqual(iid, uuidFromString(IUnknownUUID)))) {
        // Each successful query costs the caller one Release. Both identifiers get the same
        // pointer, since the table begins with the IUnknown entries.
        instanceOf(thisInstance)->conduitInterface->AddRef(thisInstance);
        *interface = thisInstance;
        return S_OK;
    }
    *interface = nullptr;
    return E_NOINTERFACE;
}

uint32_t MetadataImporterPluginAddRef(void* thisInstance)
{
    return ++instanceOf(thisInstance)->refCount;
}

uint32_t MetadataImporterPluginRelease(void* thisInstance)
{
    // The new count is kept in a local because the instance may be deleted before the return.
    const std::uint32_t count = --instanceOf(thisInstance)->refCount;
    if (count == 0)
        DeallocMetadataImporterPluginType(thisInstance);
    return count;
}

bool GetMetadataForFile(void*, PlenarMetadataAttributes* attributes, const char* contentTypeUTI, const char* pathToFile)
{
    if (!attributes || !pathToFile)
        return false;
    // Nothing may escape into the host: any failure is a failed import.
    try {
        // A null content type is accepted and becomes a null QString. Only the attributes and the
        // path are required.
        PlenarImporter importer(QString::fromUtf8(pathToFile),
                                contentTypeUTI ? QString::fromUtf8(contentTypeUTI) : QString(), attributes);
        return importer.import();
    } catch (...) {
        return false;
    }
}

} // extern "C"
