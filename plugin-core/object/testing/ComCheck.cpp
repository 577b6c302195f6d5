/*
 * Checks COM on the calling thread by creating one in-process object from the identifiers written
 * out below and reporting whether that creation call succeeded.
 */
#include "ComCheck.h"

#include <windows.h>
#include <objbase.h>

namespace plugintest {

bool ComWorksOnThisThread() {
    static const CLSID globalTable = {0x00000323, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
    static const IID tableInterface = {0x00000146, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
    IUnknown* table = nullptr;
    const HRESULT hr = CoCreateInstance(globalTable, nullptr, CLSCTX_INPROC_SERVER, tableInterface,
                                        reinterpret_cast<void**>(&table));
    // The object is only a probe, so any pointer handed back is released at once; the answer rests
    // on the result code alone.
    if (table) table->Release();
    return SUCCEEDED(hr);
}

}  // namespace plugintest
