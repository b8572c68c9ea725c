/*
 * Builds compound (OLE) files from raw named streams and reads single streams back, both through
 * libgsf; the two functions share nothing but the file on disk.
 */
#include "xls_test_util.h"

#include <QFile>
#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-stdio.h>
#include <gsf/gsf-utils.h>

bool WriteCompoundFile(const QString& path, const std::vector<std::pair<const char*, QByteArray>>& streams)
{
    gsf_init();
    GsfOutput* sink = gsf_output_stdio_new(QFile::encodeName(path).constData(), nullptr);
    if (!sink)
        return false;
    GsfOutfile* ole = gsf_outfile_msole_new(sink);
    // The container holds its own reference to the sink, so ours can go now.
    g_object_unref(sink);
    bool ok = true;
    for (const auto& [name, bytes] : streams) {
        GsfOutput* child = gsf_outfile_new_child(ole, name, FALSE);
        // The call stands left of && so that it still runs after an earlier failure; ok only
        // remembers that one happened.
        ok = gsf_output_write(child, bytes.size(), reinterpret_cast<const guint8*>(bytes.constData())) && ok;
        ok = gsf_output_close(child) && ok;
        g_object_unref(child);
    }
    // Closing writes the directory and allocation tables, so its result counts too.
    ok = gsf_output_close(GSF_OUTPUT(ole)) && ok;
    g_object_unref(ole);
    return ok;
}

QByteArray ReadCompoundStream(const QString& path, const char* name)
{
    gsf_init();
    QByteArray out;
    GsfInput* input = gsf_input_stdio_new(QFile::encodeName(path).constData(), nullptr);
    if (!input)
        return out;
    GsfInfile* ole = gsf_infile_msole_new(input, nullptr);
    g_object_unref(input);
    if (!ole)
        return out;
    if (GsfInput* s = gsf_infile_child_by_name(ole, name)) {
        const gsf_off_t n = gsf_input_size(s);
        // With a null buffer the bytes stay owned by s, so they are copied before the unref.
        if (const guint8* p = gsf_input_read(s, n, nullptr))
            out = QByteArray(reinterpret_cast<const char*>(p), n);
        g_object_unref(s);
    }
    g_object_unref(ole);
    return out;
}
