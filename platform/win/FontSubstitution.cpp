/*
 * Turns a LOGFONT into a QFont: the face name passes through a fixed substitution table, the style
 * fields map directly, and lfHeight becomes a pixel size, measured against the font itself when it
 * is a cell height.
 */
#include "platform/win/FontSubstitution.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

struct FaceSubstitute {
    std::string_view face;
    const char* family;
};

// Matched byte for byte against the face, which is read as UTF-8 when nothing matches.
constexpr FaceSubstitute kSubstitutes[] = {
    {"ＭＳ ゴシック", "IPAGothic"},
    {"ＭＳ Ｐゴシック", "IPAPGothic"},
    {"ＭＳ 明朝", "IPAMincho"},
};

// Character height used for lfHeight 0.
constexpr int kDefaultCharHeight = 12;
// Size at which a face's cell height (ascent + descent) is measured against its character height.
constexpr int kProbePixels = 1000;
constexpr int kMaxPixels = 10000;

} // namespace

QString SubstituteFontFace(std::string_view face)
{
    for (const auto& s : kSubstitutes) {
        if (s.face == face) {
            return QString::fromLatin1(s.family);
        }
    }
    return QString::fromUtf8(face.data(), static_cast<qsizetype>(face.size()));
}

QFont FontFromLogFont(const LOGFONT& logFont)
{
    QFont font;
    // The name may fill the whole array with no terminator, so strnlen caps it at LF_FACESIZE.
    const std::string_view face(logFont.lfFaceName, strnlen(logFont.lfFaceName, LF_FACESIZE));
    if (!face.empty()) {
        font.setFamily(SubstituteFontFace(face));
    }
    font.setWeight(logFont.lfWeight == FW_DONTCARE
                       ? QFont::Normal
                       : static_cast<QFont::Weight>(std::clamp<LONG>(logFont.lfWeight, 1, 1000)));
    font.setItalic(logFont.lfItalic != 0);
    font.setUnderline(logFont.lfUnderline != 0);
    font.setStrikeOut(logFont.lfStrikeOut != 0);

    const long long height = logFont.lfHeight;
    long long pixels = kDefaultCharHeight;
    if (height < 0) {
        pixels = -height;
    } else if (height > 0) {
        // A cell height: scale by the face's character height per cell height.
        QFont probe(font);
        probe.setPixelSize(kProbePixels);
        const QFontMetricsF metrics(probe);
        const double cell = metrics.ascent() + metrics.descent();
        // E.g. lfHeight 24 with a measured cell of 1200 at the 1000-pixel probe gives llround(24 ×
        // 1000 / 1200) = 20 pixels; a zero cell keeps 24.
        pixels = cell > 0 ? std::llround(static_cast<double>(height) * kProbePixels / cell) : height;
    }
    font.setPixelSize(static_cast<int>(std::clamp<long long>(pixels, 1, kMaxPixels)));
    return font;
}
