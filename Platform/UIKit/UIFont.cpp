/*
 * Builds fonts from the faces fontconfig reports. The full list of faces is read once and searched
 * by name. The system fonts come from a fontconfig match for sans-serif in four weight and slant
 * combinations, worked out once and cached. A UIFont keeps only names, size and bold and italic
 * flags, and asks the text engine for metrics. fontMutex serializes the constructors that read the
 * shared lists; fontWithSize only copies fields and does not take it.
 */
#include "Platform/UIKit/UIFont.h"

#include <fontconfig/fontconfig.h>
#include <strings.h>

#include <algorithm>
#include <mutex>
#include <set>
#include <vector>

#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/UIKit/UITextEngine.h"

K_DEFINE_CLASS(UIFont)

namespace {
struct Face {
    std::string postscriptName;
    std::string fullName;
    std::string family;
    bool bold = false;
    bool italic = false;
};

// Returns an empty string when the pattern has no such value.
std::string text(FcPattern* pattern, const char* object) {
    FcChar8* value = nullptr;
    if (FcPatternGetString(pattern, object, 0, &value) != FcResultMatch || !value) return {};
    return reinterpret_cast<const char*>(value);
}

// Weight and slant default to regular and roman when the pattern lacks them. Bold means at least
// FC_WEIGHT_BOLD, so a lighter heavy weight is not bold. Any slant other than roman counts as
// italic.
Face faceOf(FcPattern* pattern) {
    Face face;
    face.postscriptName = text(pattern, FC_POSTSCRIPT_NAME);
    face.fullName = text(pattern, FC_FULLNAME);
    face.family = text(pattern, FC_FAMILY);
    int weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
    FcPatternGetInteger(pattern, FC_WEIGHT, 0, &weight);
    FcPatternGetInteger(pattern, FC_SLANT, 0, &slant);
    face.bold = weight >= FC_WEIGHT_BOLD;
    face.italic = slant != FC_SLANT_ROMAN;
    return face;
}

std::mutex& fontMutex() {
    static std::mutex mutex;
    return mutex;
}

// Every face fontconfig lists, read once.
const std::vector<Face>& faces() {
    // A static local initializer, so the list is built once even across threads. If FcInit fails,
    // the list stays empty for the life of the program.
    static const std::vector<Face> all = [] {
        std::vector<Face> list;
        if (!FcInit()) return list;
        // An empty pattern matches every installed font; the object set limits the properties each
        // result carries.
        FcPattern* pattern = FcPatternCreate();
        FcObjectSet* objects =
            FcObjectSetBuild(FC_FAMILY, FC_FULLNAME, FC_POSTSCRIPT_NAME, FC_WEIGHT, FC_SLANT, nullptr);
        FcFontSet* set = FcFontList(nullptr, pattern, objects);
        if (set) {
            for (int i = 0; i < set->nfont; ++i) list.push_back(faceOf(set->fonts[i]));
            FcFontSetDestroy(set);
        }
        FcObjectSetDestroy(objects);
        FcPatternDestroy(pattern);
        return list;
    }();
    return all;
}

// The face fontconfig picks for sans-serif in the weight and slant.
Face systemFace(bool bold, bool italic) {
    // These fallback names stand when fontconfig cannot start or the match has no family.
    Face face{".SystemFont", ".SystemFont", "sans-serif", bold, italic};
    if (!FcInit()) return face;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif"));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    // Applies the configuration and the defaults before matching, as fontconfig expects.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    if (match) {
        Face found = faceOf(match);
        if (!found.family.empty()) {
            face = found;
            // Keeps the requested flags rather than the matched face's, so a family with no bold
            // face still reports bold.
            face.bold = bold;
            face.italic = italic;
            if (face.postscriptName.empty()) face.postscriptName = face.family;
        }
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return face;
}

const Face& cachedSystemFace(bool bold, bool italic) {
    static std::once_flag once;
    static Face cache[4];
    std::call_once(once, [] {
        // Bit 0 of the index selects bold and bit 1 selects italic, so bold italic is cache[3].
        for (int i = 0; i < 4; ++i) cache[i] = systemFace(i & 1, i & 2);
    });
    return cache[(bold ? 1 : 0) | (italic ? 2 : 0)];
}

// Searches case-insensitively in three passes: PostScript name, then full name, then family. The
// pointer returned points into the static list and stays valid.
const Face* findFace(const std::string& name) {
    const auto& all = faces();
    for (const auto& face : all) {
        if (strcasecmp(face.postscriptName.c_str(), name.c_str()) == 0) return &face;
    }
    for (const auto& face : all) {
        if (strcasecmp(face.fullName.c_str(), name.c_str()) == 0) return &face;
    }
    // A family name stands for its regular face.
    const Face* best = nullptr;
    for (const auto& face : all) {
        if (strcasecmp(face.family.c_str(), name.c_str()) != 0) continue;
        // The first face of the family is kept until a face that is neither bold nor italic turns
        // up. The last such regular face wins, and the first face is used when the family has
        // none.
        if (!best || (!face.bold && !face.italic)) best = &face;
    }
    return best;
}
}  // namespace

// Both ends of the range are inclusive.
bool UIFontIsAcceptableOutsidePointSize(double size) { return size >= 0 && size <= UIFontMaximumOutsidePointSize; }

class UIFontFactory {
public:
    static Ref<UIFont> make(const Face& face, CGFloat size);
};

Ref<UIFont> UIFontFactory::make(const Face& face, CGFloat size) {
    auto font = ::make<UIFont>();
    // Uses the PostScript name, or the full name when the PostScript name is empty.
    font->fontName_ = ns(face.postscriptName.empty() ? face.fullName : face.postscriptName);
    font->familyName_ = ns(face.family);
    font->pointSize_ = size;
    font->bold_ = face.bold;
    font->italic_ = face.italic;
    return font;
}

namespace {
Ref<UIFont> fontOf(const Face& face, CGFloat size) { return UIFontFactory::make(face, size); }
}  // namespace

Ref<UIFont> UIFont::fontWithName(const Ref<NSString>& name, CGFloat size) {
    // A nil or empty name returns nil without taking the lock. An unknown name also returns nil.
    if (!name || name->length() == 0) return nullptr;
    std::lock_guard lock(fontMutex());
    const Face* face = findFace(name->utf8());
    return face ? fontOf(*face, size) : nullptr;
}

Ref<UIFont> UIFont::systemFontOfSize(CGFloat size) {
    std::lock_guard lock(fontMutex());
    return fontOf(cachedSystemFace(false, false), size);
}

Ref<UIFont> UIFont::boldSystemFontOfSize(CGFloat size) {
    std::lock_guard lock(fontMutex());
    return fontOf(cachedSystemFace(true, false), size);
}

Ref<UIFont> UIFont::italicSystemFontOfSize(CGFloat size) {
    std::lock_guard lock(fontMutex());
    return fontOf(cachedSystemFace(false, true), size);
}

Ref<NSArray> UIFont::familyNames() {
    std::lock_guard lock(fontMutex());
    // std::set sorts the names by bytes and keeps each once.
    std::set<std::string> names;
    for (const auto& face : faces()) {
        if (!face.family.empty()) names.insert(face.family);
    }
    auto array = NSMutableArray::array();
    for (const auto& name : names) array->addObject(ns(name));
    return array;
}

Ref<UIFont> UIFont::fontWithSize(CGFloat size) const {
    auto font = make<UIFont>();
    font->fontName_ = fontName_;
    font->familyName_ = familyName_;
    font->pointSize_ = size;
    font->bold_ = bold_;
    font->italic_ = italic_;
    return font;
}

CGFloat UIFont::ascender() const { return UITextEngineFontMetrics(*this).ascent; }

// The engine's descent is negated, so lineHeight is ascent plus descent: 15 and 4 give 19.
CGFloat UIFont::descender() const { return -UITextEngineFontMetrics(*this).descent; }

CGFloat UIFont::lineHeight() const { return ascender() - descender(); }

Ref<NSString> UIFont::description() const {
    return NSString::stringWithFormat("<UIFont: %p> font-family: \"%@\"; font-weight: %s; font-style: %s; font-size: %.2fpt",
                                      static_cast<const void*>(this), familyName_, bold_ ? "bold" : "normal",
                                      italic_ ? "italic" : "normal", double(pointSize_));
}

// Only the name and the size are hashed. Equal fonts match in both, so they hash alike.
NSUInteger UIFont::hash() const { return fontName_->hash() ^ std::hash<CGFloat>{}(pointSize_); }

bool UIFont::isEqualToObject(const NSObject& other) const {
    // Any object that is not a UIFont compares unequal.
    auto* font = dynamic_cast<const UIFont*>(&other);
    return font && font->fontName_->isEqualToString(fontName_) && font->familyName_->isEqualToString(familyName_) &&
           font->pointSize_ == pointSize_ && font->bold_ == bold_ && font->italic_ == italic_;
}
