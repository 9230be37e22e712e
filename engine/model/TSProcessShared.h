#pragma once

// Takes a count on a freshly made shared value that is never released: the process-wide
// literals and error values outlive every workbook and every static that refers to them.
template <typename T>
T* keepForProcess(T* object)
{
    object->retain();
    return object;
}
