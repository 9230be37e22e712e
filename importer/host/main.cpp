// plenar-importer-host: loads the metadata importer the way an indexer would and prints what it
// reports for each package named, one JSON object a line:
//
//   {"path": "...", "imported": true, "attributes": {"kMDItemTextContent": "...", ...}}
//
//   plenar-importer-host [--plugin DESCRIPTOR] PACKAGE...
//
// The descriptor ("PlenarImporter.plugin", by default the one beside this program) names the
// library, the package suffix it reads, the factory function and the type it serves. Exit
// status: 0 when every import succeeded, 1 when one failed, 2 when the plug-in could not be
// used. Nothing of Plenar is linked: the host knows the plug-in only through its interface.

#include "PlenarMetadataImporter.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

// One attribute's value. A text is held as a single entry; the flag keeps a list of one text
// distinct from a plain text when it is printed.
struct Value {
    bool list = false;
    std::vector<std::string> texts;
};

// The attribute dictionary, in the order the attributes were first set.
struct Attributes {
    std::vector<std::pair<std::string, Value>> entries;

    // Finds the attribute by a linear search and adds an empty one when it is new. The reference
    // holds only until the next new attribute, since growing the vector may move its entries.
    Value& entry(const char* key)
    {
        for (auto& [name, value] : entries)
            if (name == key)
                return value;
        entries.emplace_back(key, Value());
        return entries.back().second;
    }

    static Attributes& of(void* context) { return *static_cast<Attributes*>(context); }

    static void setText(void* context, const char* key, const char* text, size_t length)
    {
        Value& value = of(context).entry(key);
        value = Value{false, {std::string(text, length)}};
    }

    static void setTextList(void* context, const char* key, const char* const* texts, const size_t* lengths, size_t count)
    {
        Value& value = of(context).entry(key);
        value = Value{true, {}};
        for (size_t i = 0; i < count; ++i)
            value.texts.emplace_back(texts[i], lengths[i]);
    }

    static void appendText(void* context, const char* key, const char* text, size_t length)
    {
        Value& value = of(context).entry(key);
        // A new attribute has no texts, and a list cannot be appended to as a text. Both start
        // again from one empty text, so that front() below has something to refer to.
        if (value.list || value.texts.empty())
            value = Value{false, {std::string()}};
        value.texts.front().append(text, length);
    }
};

// The texts are UTF-8; JSON needs only quotes, backslashes and control characters escaped.
std::string json(const std::string& text)
{
    std::string out = "\"";
    // The bytes are taken as unsigned: with a signed char, the UTF-8 bytes from 0x80 up would be
    // negative and would fall into the control character branch.
    for (const unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c == '\n') {
            out += "\\n";
        } else if (c < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            out += char(c);
        }
    }
    return out + '"';
}

std::string json(const Value& value)
{
    if (!value.list)
        return json(value.texts.empty() ? std::string() : value.texts.front());
    std::string out = "[";
    for (size_t i = 0; i < value.texts.size(); ++i)
        out += (i ? ", " : "") + json(value.texts[i]);
    return out + ']';
}

struct Descriptor {
    std::string library;
    std::string suffix;
    std::string mimeType;
    std::string factoryFunction;
    std::string type;
};

std::string folderOf(const std::string& path)
{
    // "a/b.plugin" gives "a" and a bare "b.plugin" gives ".". "/b.plugin" gives an empty text,
    // which still works because the callers append a slash before the file name.
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

bool readDescriptor(const std::string& path, Descriptor* descriptor)
{
    std::ifstream in(path);
    if (!in)
        return false;
    std::map<std::string, std::string> keys;
    std::string line;
    bool inGroup = false;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        if (line[0] == '[') {
            // Keys count only while this group is open; any other heading closes it again.
            inGroup = line == "[Metadata Importer]";
            continue;
        }
        // The line is split at its first equals sign, so a value may contain more of them. Blanks
        // around the sign are kept, and a key given twice keeps its last value.
        const size_t equals = line.find('=');
        if (inGroup && equals != std::string::npos)
            keys[line.substr(0, equals)] = line.substr(equals + 1);
    }
    // Looking up an absent key gives an empty text, which the final check refuses for the three
    // required keys. Of a list of types only the first is kept: "a/b;c/d;" becomes "a/b".
    std::string mime = keys["MimeType"];
    if (const size_t end = mime.find(';'); end != std::string::npos)
        mime.resize(end);
    *descriptor = {keys["Library"], keys["Suffix"], mime, keys["FactoryFunction"], keys["Type"]};
    // A relative library is taken from the descriptor's folder, not the working directory. The
    // added slash also makes dlopen treat the name as a path instead of searching the system's
    // library folders.
    if (!descriptor->library.empty() && descriptor->library[0] != '/')
        descriptor->library = folderOf(path) + '/' + descriptor->library;
    return !descriptor->library.empty() && !descriptor->factoryFunction.empty() && !descriptor->type.empty();
}

std::string programFolder()
{
    std::vector<char> buffer(4096);
    // readlink writes no terminator, so the text is built from the returned length. A failure
    // gives -1 and falls back to the working directory.
    const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    return length > 0 ? folderOf(std::string(buffer.data(), size_t(length))) : std::string(".");
}

bool endsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

} // namespace

int main(int argc, char** argv)
{
    std::string descriptorPath = programFolder() + "/PlenarImporter.plugin";
    std::vector<std::string> packages;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--plugin") == 0 && i + 1 < argc)
            descriptorPath = argv[++i];
        else
            packages.emplace_back(argv[i]);
    }
    if (packages.empty()) {
        std::fprintf(stderr, "usage: plenar-importer-host [--plugin DESCRIPTOR] PACKAGE...\n");
        return 2;
    }
    Descriptor descriptor;
    if (!readDescriptor(descriptorPath, &descriptor)) {
        std::fprintf(stderr, "plenar-importer-host: %s is no metadata importer descriptor\n", descriptorPath.c_str());
        return 2;
    }
    PlenarUUIDBytes importerType{};
    PlenarUUIDBytes servedType{};
    PlenarUUIDBytes importerInterface{};
    PlenarUUIDBytesFromString(kMDImporterTypeID, &importerType);
    PlenarUUIDBytesFromString(kMDImporterInterfaceID, &importerInterface);
    // The type is checked before the library is loaded, so no code of a plug-in that serves
    // something else gets to run.
    if (!PlenarUUIDBytesFromString(descriptor.type.c_str(), &servedType) || !PlenarUUIDBytesEqual(servedType, importerType)) {
        std::fprintf(stderr, "plenar-importer-host: %s serves no metadata importer type\n", descriptorPath.c_str());
        return 2;
    }
    // RTLD_NOW makes an unresolved symbol fail here, where it can be reported, and not in the
    // middle of an import. RTLD_LOCAL keeps the library's symbols from resolving those of
    // libraries loaded later.
    void* library = dlopen(descriptor.library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        std::fprintf(stderr, "plenar-importer-host: %s\n", dlerror());
        return 2;
    }
    auto factory = reinterpret_cast<PlenarPlugInFactoryFunction>(dlsym(library, descriptor.factoryFunction.c_str()));
    void* instance = factory ? factory(nullptr, importerType) : nullptr;
    if (!instance) {
        std::fprintf(stderr, "plenar-importer-host: the plug-in made no importer\n");
        dlclose(library);
        return 2;
    }
    // The instance answers for the importer interface with a reference of its own.
    MDImporterInterfaceStruct** unknown = static_cast<MDImporterInterfaceStruct**>(instance);
    void* found = nullptr;
    // A successful query raises the count from 1 to 2, and the Release after this block returns it
    // to 1, the reference `importer` holds. On failure the Release inside gives up the factory's
    // reference.
    if ((*unknown)->QueryInterface(instance, importerInterface, &found) != S_OK || !found) {
        std::fprintf(stderr, "plenar-importer-host: the plug-in has no importer interface\n");
        (*unknown)->Release(instance);
        dlclose(library);
        return 2;
    }
    (*unknown)->Release(instance);
    MDImporterInterfaceStruct** importer = static_cast<MDImporterInterfaceStruct**>(found);

    int status = 0;
    for (const std::string& path : packages) {
        // "Plan.plenar/" must match the suffix as "Plan.plenar" does. The size check keeps "/"
        // from becoming empty.
        std::string folder = path;
        while (folder.size() > 1 && folder.back() == '/')
            folder.pop_back();
        // A descriptor without a suffix lets every path through. A refused path gets a message but
        // no JSON line, and the remaining packages are still imported.
        if (!descriptor.suffix.empty() && !endsWith(folder, descriptor.suffix)) {
            std::fprintf(stderr, "plenar-importer-host: %s is not a %s package\n", path.c_str(), descriptor.suffix.c_str());
            status = 1;
            continue;
        }
        // Each package starts with an empty dictionary, so nothing carries over from the one
        // before. The sink holds its address and is used only during the call below.
        Attributes attributes;
        PlenarMetadataAttributes sink{&attributes, Attributes::setText, Attributes::setTextList, Attributes::appendText};
        const bool imported = (*importer)->ImporterImportData(importer, &sink, descriptor.mimeType.c_str(), folder.c_str());
        if (!imported)
            status = 1;
        // A failed import is printed too, with the attributes that arrived before it failed.
        std::string line = "{\"path\": " + json(folder) + ", \"imported\": " + (imported ? "true" : "false") + ", \"attributes\": {";
        for (size_t i = 0; i < attributes.entries.size(); ++i)
            line += (i ? ", " : "") + json(attributes.entries[i].first) + ": " + json(attributes.entries[i].second);
        line += "}}\n";
        std::fputs(line.c_str(), stdout);
    }
    (*importer)->Release(importer);
    std::fflush(stdout);
    // The library is closed only after the last Release, because the interface table and the code
    // that Release runs lie inside it.
    dlclose(library);
    return status;
}
