#pragma once
// Cell formats. Cells refer to their format by a small id into a table of
// distinct formats, so that a sheet of millions of cells with a handful of
// formats takes one integer per cell.
#include <QString>
#include <cstdint>
#include <unordered_map>
#include <vector>
#include "platform/wintypes.h"

using FormatId = std::uint32_t;

// Cell types as the callers number them.
enum SpreadCellType : int {
    CellTypeText = 1,
    CellTypeStatic = 5,
    CellTypeCheckBox = 10,
    CellTypeNumber = 12,
    CellTypeNumberFloat = 13,
};

// Alignment codes: 0 the type's default (left), 1 right, 2 centred; the
// vertical codes read 0 top, 1 bottom, 2 centred.
enum SpreadAlign : int { AlignDefault = 0, AlignEnd = 1, AlignCentre = 2 };

// Border sides, combined.
enum SpreadBorderSide : int { BorderLeft = 1, BorderRight = 2, BorderTop = 4, BorderBottom = 8 };

constexpr COLORREF kNoColour = 0xFFFFFFFFu;

struct CellFormat {
    std::int32_t type = CellTypeText;
    std::int32_t hAlign = AlignDefault;
    std::int32_t vAlign = AlignDefault;
    std::int32_t numberKind = 0;
    std::int32_t maxLength = 2000;
    std::uint16_t fontName = 0;  // index into FontNames
    float fontSize = 10.0f;
    COLORREF back = kNoColour;  // the sheet's white
    std::int32_t borderSides = 0;
    COLORREF borderColour = 0;
    std::int32_t borderStyle = 0;
    bool bold = false;       // cell flag 64
    bool multiLine = false;  // cell flag 158: texts wrap at the cell's width

    bool operator==(const CellFormat&) const = default;
};

struct CellFormatHash {
    size_t operator()(const CellFormat& f) const;
};

// Font face names, shared by every sheet of the program.
namespace FontNames {
std::uint16_t intern(const QString& name);
QString name(std::uint16_t index);
}

class FormatTable {
public:
    FormatTable();  // id 0 is the default format
    const CellFormat& get(FormatId id) const { return m_formats[id]; }
    FormatId intern(const CellFormat& f);
    size_t size() const { return m_formats.size(); }

private:
    std::vector<CellFormat> m_formats;
    std::unordered_map<CellFormat, FormatId, CellFormatHash> m_ids;
};
