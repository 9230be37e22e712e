// Linked into programs only (never into a library or a sanitizer build): the program's heap
// comes from mimalloc in 2 MiB pages. A large workbook makes hundreds of thousands of small
// cell objects, and on virtual machines the first touch of every 4 KiB page cost more than
// building the cells themselves.
#include <mimalloc.h>

namespace {

const bool largePages = [] {
    mi_option_set_enabled(mi_option_large_os_pages, true);
    return true;
}();

} // namespace
