// fuzz-libs: orv_objects
// Wide-string records from arbitrary bytes: single texts, arrays and lists,
// as the document, table-data and clipboard readers meet them.
#include <QByteArray>
#include "objects/wstring.h"
#include "objects/wstringcoll.h"
#include "platform/archive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QByteArray b(reinterpret_cast<const char*>(data), qsizetype(size));
    CArchive ar(&b, CArchive::load);
    CWStringArray array;
    CWStringList list;
    try {
        for (int i = 0; i < 8; ++i) {
            BYTE op;
            ar >> op;
            switch (op % 3) {
            case 0: {
                WString s;
                SerializeWString(ar, s);
                if (s.size() > 2000 || s.find(char16_t(0)) != WString::npos)
                    __builtin_trap();
                CountTextLines(s);
                WString lines[4];
                int n = 0;
                SplitTextLines(lines, 4, s, &n);
                LimitTextLines(s, op % 5);
                break;
            }
            case 1: array.Serialize(ar); break;
            case 2: list.Serialize(ar); break;
            }
        }
    } catch (const CArchiveException&) {
    }
    // What was loaded stores again and loads back the same.
    QByteArray out;
    {
        CArchive st(&out, CArchive::store);
        array.Serialize(st);
    }
    CArchive again(&out, CArchive::load);
    CWStringArray copy;
    copy.Serialize(again);
    if (copy.GetSize() != array.GetSize())
        __builtin_trap();
    for (int i = 0; i < array.GetSize(); ++i) {
        if (copy.GetAt(i) != array.GetAt(i))
            __builtin_trap();
    }
    return 0;
}
