#include "SearchKey.h"

#include <QChar>
#include <QList>

#include <algorithm>

namespace engine {

namespace {

bool isApostrophe(char32_t c)
{
    switch (c) {
    case U'\'':  // APOSTROPHE
    case U'`':   // GRAVE ACCENT
    case 0x2018: // LEFT SINGLE QUOTATION MARK
    case 0x2019: // RIGHT SINGLE QUOTATION MARK
    case 0x201B: // SINGLE HIGH-REVERSED-9 QUOTATION MARK
    case 0x2032: // PRIME
    case 0x02B9: // MODIFIER LETTER PRIME
    case 0x02BB: // MODIFIER LETTER TURNED COMMA (the Hawaiian ʻokina)
    case 0x02BC: // MODIFIER LETTER APOSTROPHE
    case 0x02BD: // MODIFIER LETTER REVERSED COMMA
    case 0x02BE: // MODIFIER LETTER RIGHT HALF RING
    case 0x02BF: // MODIFIER LETTER LEFT HALF RING
    case 0xA78C: // LATIN SMALL LETTER SALTILLO
        return true;
    default:
        return false;
    }
}

// The letters that no decomposition takes apart, as a reader without them types them.
const char* plainSpelling(char32_t c)
{
    switch (c) {
    case 0x00DF:
    case 0x1E9E:
        return "ss"; // ß ẞ
    case 0x00D8:
        return "O"; // Ø
    case 0x00F8:
        return "o"; // ø
    case 0x00C6:
        return "AE"; // Æ
    case 0x00E6:
        return "ae"; // æ
    case 0x0152:
        return "OE"; // Œ
    case 0x0153:
        return "oe"; // œ
    case 0x0141:
        return "L"; // Ł
    case 0x0142:
        return "l"; // ł
    case 0x0110:
        return "D"; // Đ
    case 0x0111:
        return "d"; // đ
    case 0x00D0:
        return "D"; // Ð
    case 0x00F0:
        return "d"; // ð
    case 0x00DE:
        return "TH"; // Þ
    case 0x00FE:
        return "th"; // þ
    case 0x0131:
        return "i"; // ı
    case 0x0126:
        return "H"; // Ħ
    case 0x0127:
        return "h"; // ħ
    default:
        return nullptr;
    }
}

void appendCharacter(QString& text, char32_t c)
{
    if (QChar::requiresSurrogates(c)) {
        text.append(QChar(QChar::highSurrogate(c)));
        text.append(QChar(QChar::lowSurrogate(c)));
    } else {
        text.append(QChar(char16_t(c)));
    }
}

bool dropsAccents(QChar::Script script)
{
    return script == QChar::Script_Latin || script == QChar::Script_Greek || script == QChar::Script_Cyrillic
           || script == QChar::Script_Common;
}

} // namespace

QString searchKey(const QString& text)
{
    // Plain ASCII has nothing to unify or drop but its apostrophes.
    if (std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; })) {
        if (!text.contains(u'\'') && !text.contains(u'`'))
            return text;
        QString key = text;
        return key.remove(u'\'').remove(u'`');
    }
    const QString decomposed = text.normalized(QString::NormalizationForm_KD);
    QString key;
    key.reserve(decomposed.size());
    QChar::Script base = QChar::Script_Common;
    for (const char32_t c : decomposed.toUcs4()) {
        const QChar::Category category = QChar::category(c);
        if (category == QChar::Mark_NonSpacing || category == QChar::Mark_Enclosing) {
            if (!dropsAccents(base))
                appendCharacter(key, c);
            continue;
        }
        if (isApostrophe(c))
            continue;
        base = QChar::script(c);
        if (const char* plain = plainSpelling(c))
            key.append(QLatin1String(plain));
        else
            appendCharacter(key, c);
    }
    // Kana and Hangul come back together as they were typed.
    return key.normalized(QString::NormalizationForm_C);
}

} // namespace engine
