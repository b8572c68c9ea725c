// fuzz-libs: orv_objects
// Layout-object records on arbitrary bytes, read as a document reads them:
// archived objects with their class tags, at a version chosen by the first byte.
#include <QByteArray>
#include <QGuiApplication>
#include <memory>
#include "objects/drawrect.h"
#include "objects/guideline.h"
#include "objects/recogobj.h"
#include "objects/drawtemptexts.h"
#include "platform/archive.h"

namespace {
class FuzzDoc : public CObjectDoc {
public:
    double GetVersion() const override { return version; }
    CObjectView* GetView() override { return nullptr; }
    CObjectTable* GetObjectTable() override { return nullptr; }
    SpreadSheet* GetCalcSheet() override { return nullptr; }
    BOOL GetImageSize(CSize* p) const override
    {
        *p = CSize(1000, 1000);
        return TRUE;
    }
    BOOL IsShowFieldInfo() const override { return FALSE; }
    BOOL IsGuideLocked() const override { return FALSE; }
    void SetModifiedFlag(BOOL) override {}
    BOOL AddObject(CDrawObj*) override { return FALSE; }
    void RemoveObject(CDrawObj*) override {}
    void Recalculate(BOOL) override {}
    void RecordCreation(CDrawObj*) override {}
    double version = 2.038;
};
const double kVersions[] = {0.9, 1.0, 2.0, 2.001, 2.01, 2.02, 2.021, 2.03, 2.038};
} // namespace

// Laying out a text object loads the fonts; fontconfig keeps its font
// cache until the process ends.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // Loading a text object lays it out, which needs the fonts.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    for (const CRuntimeClass* cls : {RUNTIME_CLASS(CDrawObj), RUNTIME_CLASS(CDrawRect), RUNTIME_CLASS(CDrawTempTexts),
                                     RUNTIME_CLASS(CGuideLine), RUNTIME_CLASS(CRecogObj)})
        CRuntimeClass::Register(cls);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    FuzzDoc doc;
    doc.version = kVersions[data[0] % 9];
    QByteArray b(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    CArchive ar(&b, CArchive::load);
    SetArchiveDocument(ar, &doc);
    std::vector<std::unique_ptr<CObject>> owned;
    try {
        for (int i = 0; i < 4 && ar.Remaining() > 0; ++i) {
            CObject* o = ar.ReadObject(nullptr);
            if (!o)
                continue;
            // An object read before comes back as a reference: own it once.
            bool seen = false;
            for (auto& p : owned)
                seen = seen || p.get() == o;
            if (!seen)
                owned.emplace_back(o);
            if (auto* t = dynamic_cast<CDrawTempTexts*>(o))
                for (int h = 1; h <= t->GetHandleCount(); ++h)
                    (void)t->GetHandleRect(h, nullptr);
        }
    } catch (const CArchiveException&) {
    }
    return 0;
}
