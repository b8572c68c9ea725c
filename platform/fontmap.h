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
// The same for a font of the character set and pitch and family given, as
// the Windows font mapper chooses: a Japanese font whose face the machine
// lacks is drawn with the Gothic (the Mincho for a Roman family) of its
// pitch, not with the default face, which has no kana.
FaceMapping MapFaceName(const QString& face, unsigned char charSet, unsigned char pitchAndFamily);

// The faces offered for choice (the Windows names of the mapped faces first,
// then the installed families), without vertical forms.
QStringList EnumFontFaces();

// Characters that stand upright in vertical writing (the full-width ones).
bool IsUprightInVertical(char16_t c);
