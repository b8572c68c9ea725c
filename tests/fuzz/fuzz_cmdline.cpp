// fuzz-libs: orv_app
// The command line on arbitrary bytes (arguments split at zero bytes) as
// main() hands it on: every argument comes back to its bytes, the document
// named is one of the arguments and no switch, and the steps of its open
// (its canonical path, its lock name, the same-file test) hold for any name.
#include <QCoreApplication>
#include <cstdlib>
#include <vector>
#include "app/layboardapp.h"
#include "app/layboarddoc.h"
#include "platform/filelock.h"
#include "platform/filepath.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<QByteArray> bytes{QByteArray("orvanta")};
    QByteArray current;
    for (size_t i = 0; i < size && bytes.size() < 17; ++i) {
        if (data[i] == 0) {
            bytes.push_back(current);
            current.clear();
        } else {
            current.append(char(data[i]));
        }
    }
    if (bytes.size() < 17)
        bytes.push_back(current);
    std::vector<char*> argv;
    for (QByteArray& b : bytes)
        argv.push_back(b.data());
    argv.push_back(nullptr);

    const QStringList args = DecodeArguments(int(bytes.size()), argv.data());
    if (args.size() != qsizetype(bytes.size()) - 1)
        abort();
    for (qsizetype i = 0; i < args.size(); ++i)
        if (EncodeFileName(args[i]) != bytes[size_t(i) + 1])
            abort();

    CCommandLineInfo info;
    info.ParseCommandLine(args);
    const QString name = info.m_strFileName;
    if (name.isEmpty()) {
        if (info.m_nShellCommand == CCommandLineInfo::FileOpen)
            abort();
        return 0;
    }
    if (!args.contains(name) || (name.size() > 1 && name[0] == u'-')
        || info.m_nShellCommand == CCommandLineInfo::FileNew)
        abort();
    for (const char* sw : {"/Embedding", "/Automation", "/Unregister", "/Unregserver"})
        if (name.compare(QLatin1String(sw), Qt::CaseInsensitive) == 0)
            abort();

    const QString canonical = CanonicalFilePath(name);
    if (canonical.isEmpty() || canonical[0] != u'/')
        abort();
    const QString lock = DocLockName(name);
    if (lock.contains(u'/') || EncodeFileName(lock).contains('/') || !IsSameFile(name, name))
        abort();
    CLayboardDoc::IsDocumentPath(name);
    return 0;
}
