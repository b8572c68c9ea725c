#pragma once
// Faces: the Windows Japanese faces that documents name are drawn with the IPA
// fonts; a face beginning with "@" is the vertical form of the face after it.
#include <QString>
#include <QStringList>

struct FaceMapping {
    QString family;     // the installed family to use
    bool vertical = false;
};

FaceMapping MapFaceName(const QString& face);

// The faces offered for choice (the Windows names of the mapped faces first,
// then the installed families), without vertical forms.
QStringList EnumFontFaces();

// Characters that stand upright in vertical writing (the full-width ones).
bool IsUprightInVertical(char16_t c);
