// fuzz-libs: orv_platform
// The archive reader on arbitrary bytes: strings, counts and objects.
#include <QByteArray>
#include <memory>
#include "platform/archive.h"

namespace {
class CFuzzObj : public CObject {
    ORV_DECLARE_SERIAL(CFuzzObj)
public:
    QString m_s;
    void Serialize(CArchive& ar) override
    {
        if (!ar.IsStoring()) {
            ar >> m_s;
            DWORD n = ar.ReadCount();
            // The count comes straight from the input, so Require sees it before Skip moves by it.
            ar.Require(n);
            ar.Skip(n);
        }
    }
};
ORV_IMPLEMENT_SERIAL(CFuzzObj, CObject, 1)
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Runs once, ahead of the first input, so the class is registered before any ReadObject call.
    CRuntimeClass::Register(RUNTIME_CLASS(CFuzzObj));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QByteArray b(reinterpret_cast<const char*>(data), qsizetype(size));
    CArchive ar(&b, CArchive::load);
    // Declared outside the try, so objects already read are freed after an archive exception too.
    std::vector<std::unique_ptr<CObject>> owned;
    try {
        for (int i = 0; i < 16; ++i) {
            BYTE op;
            ar >> op;
            // The remainder picks the read: a byte of 7 gives 3, an object.
            switch (op % 4) {
            case 0: { QString s; ar >> s; break; }
            case 1: { DWORD n = ar.ReadCount(); (void)n; break; }
            case 2: { double d; ar >> d; break; }
            case 3: {
                CObject* o = ar.ReadObject(nullptr);
                bool known = false;
                // An archive can refer back to an earlier object and yield the same pointer; a
                // second owner would delete it twice.
                for (auto& p : owned) known |= p.get() == o;
                if (o && !known) owned.emplace_back(o);
                break;
            }
            }
        }
    } catch (const CArchiveException&) {
    }
    return 0;
}
