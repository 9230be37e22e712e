/* The metadata importer's plug-in interface, in C so that any indexer can load it.
 *
 * A host loads the library (dlopen), looks up the factory function its descriptor names
 * ("PlenarImporter.plugin"), asks the factory for an instance of the metadata importer type,
 * asks the instance for the importer interface, and calls its ImporterImportData entry
 * (GetMetadataForFile) once per package. The attributes go to the host through the callbacks
 * of a PlenarMetadataAttributes, which stands for the host's mutable attribute dictionary:
 * texts are UTF-8 and counted, not terminated. README.md shows a host.
 */
#ifndef PLENAR_METADATA_IMPORTER_H
#define PLENAR_METADATA_IMPORTER_H

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* A UUID as its 16 bytes in the order its text names them. */
typedef struct PlenarUUIDBytes {
    uint8_t bytes[16];
} PlenarUUIDBytes;

/* The type the factory serves, the interface it answers and IUnknown, as texts. */
#define kMDImporterTypeID "8B08C4BF-415B-11D8-B3F9-0003936726FC"
#define kMDImporterInterfaceID "6EBC27C4-899C-11D8-84AE-0003936726FC"
#define IUnknownUUID "00000000-0000-0000-C000-000000000046"
/* The factory of this importer. */
#define PlenarImporterFactoryID "4A79E0D4-6597-415A-873D-F091BD07CE1E"
/* The content type of a native workbook package. */
#define PlenarImporterContentType "application/x-plenar"

/* The attributes an import reports. */
#define kMDItemTextContent "kMDItemTextContent" /* a text, appended to as cells are read */
#define kMDItemAuthors "kMDItemAuthors"         /* a list of texts */
#define kMDItemTitle "kMDItemTitle"             /* a text */
#define kMDItemComment "kMDItemComment"         /* a text */
#define kMDItemKeywords "kMDItemKeywords"       /* a list of texts */

typedef int32_t HRESULT;
#ifndef S_OK
#define S_OK ((HRESULT)0)
#endif
#ifndef E_NOINTERFACE
#define E_NOINTERFACE ((HRESULT)0x80000004)
#endif

/* The host's attribute dictionary. Each callback replaces or extends the attribute `key`. */
typedef struct PlenarMetadataAttributes {
    void* context;
    void (*setText)(void* context, const char* key, const char* text, size_t length);
    void (*setTextList)(void* context, const char* key, const char* const* texts, const size_t* lengths, size_t count);
    void (*appendText)(void* context, const char* key, const char* text, size_t length);
} PlenarMetadataAttributes;

/* The importer interface: an IUnknown followed by the import entry. An instance is a pointer
 * to a pointer to this table. */
typedef struct MDImporterInterfaceStruct {
    void* _reserved;
    HRESULT (*QueryInterface)(void* thisInstance, PlenarUUIDBytes iid, void** interface);
    uint32_t (*AddRef)(void* thisInstance);
    uint32_t (*Release)(void* thisInstance);
    bool (*ImporterImportData)(void* thisInterface, PlenarMetadataAttributes* attributes, const char* contentTypeUTI,
                               const char* pathToFile);
} MDImporterInterfaceStruct;

typedef void* (*PlenarPlugInFactoryFunction)(void* allocator, PlenarUUIDBytes typeID);

/* The library's exported functions. */
void* MetadataImporterPluginFactory(void* allocator, PlenarUUIDBytes typeID);
void* AllocMetadataImporterPluginType(PlenarUUIDBytes factoryID);
void DeallocMetadataImporterPluginType(void* thisInstance);
HRESULT MetadataImporterQueryInterface(void* thisInstance, PlenarUUIDBytes iid, void** interface);
uint32_t MetadataImporterPluginAddRef(void* thisInstance);
uint32_t MetadataImporterPluginRelease(void* thisInstance);
/* Reports the attributes of the package at `pathToFile`; false when it could not be read. */
bool GetMetadataForFile(void* thisInterface, PlenarMetadataAttributes* attributes, const char* contentTypeUTI,
                        const char* pathToFile);

/* The UUID a text such as kMDImporterTypeID names (hexadecimal digits in either case, dashes
 * where that text has them); false for any other text. */
static inline bool PlenarUUIDBytesFromString(const char* text, PlenarUUIDBytes* uuid)
{
    static const int dashes[] = {8, 13, 18, 23};
    int at = 0;
    int d = 0;
    for (int i = 0; i < 16; ++i) {
        int byte = 0;
        for (int half = 0; half < 2; ++half) {
            if (d < 4 && at == dashes[d]) {
                if (text[at] != '-')
                    return false;
                ++at;
                ++d;
            }
            const char c = text[at++];
            int digit;
            if (c >= '0' && c <= '9')
                digit = c - '0';
            else if (c >= 'a' && c <= 'f')
                digit = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F')
                digit = c - 'A' + 10;
            else
                return false;
            byte = byte * 16 + digit;
        }
        uuid->bytes[i] = (uint8_t)byte;
    }
    if (text[at] != '\0')
        return false;
    return true;
}

static inline bool PlenarUUIDBytesEqual(PlenarUUIDBytes a, PlenarUUIDBytes b)
{
    for (int i = 0; i < 16; ++i)
        if (a.bytes[i] != b.bytes[i])
            return false;
    return true;
}

#ifdef __cplusplus
}
#endif

#endif
