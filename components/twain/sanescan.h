#pragma once
// SANE devices as scanner sources: their options, the settings the scan dialog
// edits, and the scan of one page or a feeder's pages into packed DIBs.
#include <sane/sane.h>
#include <sane/saneopts.h>
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>
#include <QString>
#include <QStringList>
#include "components/twain/twain.h"
#include "platform/memblock.h"

namespace twain {

// Where the options of interest sit on an open device; -1 when it has none.
struct DeviceOptions {
    int resolution = -1;
    int mode = -1;
    int depth = -1;
    int tlx = -1, tly = -1, brx = -1, bry = -1;
    int source = -1;
    int file = -1;   // the picture file that a file-reading device reads
    static DeviceOptions Find(SANE_Handle h);
};

// The range or the list of values that a numeric option accepts.
struct NumberChoice {
    double min = 0, max = 0;
    std::vector<double> list;   // not empty for a word list
    bool pixels = false;        // the unit is pixels rather than millimetres or dpi
};

struct ScanSettings {
    double dpi = 0;
    bool color = false;
    double left = 0, top = 0, right = 0, bottom = 0;
    QString source;   // the device's own name of the document source
    QString file;     // the picture file of a file-reading device
};

// What the scan dialog offers for one open device.
struct DeviceCapabilities {
    bool hasResolution = false;
    NumberChoice resolution;
    bool hasColor = false, hasGray = false;
    bool hasArea = false;
    NumberChoice areaX, areaY;
    QStringList sources;
    bool hasFile = false;
};

DeviceCapabilities ReadCapabilities(SANE_Handle h, const DeviceOptions& o);
ScanSettings ReadSettings(SANE_Handle h, const DeviceOptions& o);
// A document source that pulls pages until the device runs out of paper.
bool IsFeederSource(const QString& source);

struct ScanResult {
    SANE_Status status = SANE_STATUS_GOOD;   // the error that ended the job, or GOOD
    int pages = 0;
    // The device sent a frame of another size than it announced: the job
    // ended with that page refused.
    bool mismatch = false;
};

// Applies the settings and scans: one page, or pages until the feeder is empty
// when a feeder source is set. Each page goes to onPage as a packed DIB with its
// description; onPage owns the block. Runs on a worker thread; `cancel` is set
// from the interface thread, which also calls sane_cancel to cut a read short.
ScanResult RunScan(SANE_Handle h, const DeviceOptions& o, const ScanSettings& s,
                   const std::atomic_bool& cancel,
                   const std::function<void(HGLOBAL, const TW_IMAGEINFO&)>& onPage);

// A frame of that many bytes is the one the parameters announce: whole lines of
// bytes_per_line, exactly `lines` of them when the count was announced.
bool FrameMatches(const SANE_Parameters& p, std::uint64_t size);

// The frame that sane_read delivered, checked against its parameters, as a packed
// DIB; NULL when parameters and bytes do not agree or memory runs out.
HGLOBAL FrameToDib(const SANE_Parameters& p, const std::vector<unsigned char>& bytes, double dpi,
                   TW_IMAGEINFO* info);

TW_FIX32 ToFix32(double v);

}  // namespace twain
