// Reading GPX tracks (with libxml2) into the points the source replays.
#include "Platform/CoreLocation/CLLocationSource.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>

#include "Platform/Foundation/ISO8601DateFormatter.h"
#include "Platform/Foundation/NSDate.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Foundation/NSTimeZone.h"

namespace {

// The starting elevation and time of every point; they stay NaN unless an "ele" or "time" element
// is found.
constexpr double kNotGiven = std::numeric_limits<double>::quiet_NaN();
// A file larger than this is not a track to replay.
constexpr size_t kMaximumFileSize = 256u << 20;

// Only element nodes match, compared case-sensitively by name alone; the element's namespace is
// not checked.
bool named(const xmlNode* node, const char* name) {
    return node->type == XML_ELEMENT_NODE && std::strcmp(reinterpret_cast<const char*>(node->name), name) == 0;
}

// xmlNodeGetContent joins the text of all descendants, so an element with child elements gives
// their text run together.
std::string text(xmlNode* node) {
    xmlChar* content = xmlNodeGetContent(node);
    std::string result = content ? reinterpret_cast<const char*>(content) : "";
    xmlFree(content);
    // Surrounding white space is not part of the value.
    size_t first = result.find_first_not_of(" \t\r\n");
    size_t last = result.find_last_not_of(" \t\r\n");
    // Spaces, tabs, CR and LF are cut at both ends: "  12.5\n" gives "12.5", and text of only
    // white space gives "", which parseNumber rejects.
    return first == std::string::npos ? std::string() : result.substr(first, last - first + 1);
}

// The whole text must be one finite number: "12.5" passes; "12.5m" and "3,5" fail because stop
// falls short of end; "" fails with an error; "inf" and "nan" parse but fail std::isfinite.
// from_chars ignores the locale and takes no leading "+".
bool parseNumber(const std::string& text, double& value) {
    const char* end = text.data() + text.size();
    auto [stop, error] = std::from_chars(text.data(), end, value);
    return error == std::errc() && stop == end && std::isfinite(value);
}

// present tells a missing attribute from an empty one: lat="" reads as present and then fails as a
// number, while no lat at all fails as missing.
std::string attribute(xmlNode* node, const char* name, bool& present) {
    xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
    present = value != nullptr;
    std::string result = value ? reinterpret_cast<const char*>(value) : "";
    xmlFree(value);
    return result;
}

// The first element of the name below the node (children first, then their descendants).
xmlNode* findDescendant(xmlNode* node, const char* name) {
    // A point's own child wins over one nested deeper, e.g. its "time" over one inside
    // "extensions"; below the first level each child's subtree is searched in turn, depth first.
    for (xmlNode* child = node->children; child; child = child->next) {
        if (named(child, name)) return child;
    }
    for (xmlNode* child = node->children; child; child = child->next) {
        if (child->type != XML_ELEMENT_NODE) continue;
        if (xmlNode* found = findDescendant(child, name)) return found;
    }
    return nullptr;
}

// Collects each "trkpt" in document order across all tracks and segments; one reader keeps one
// date formatter for every point it reads.
class TrackReader {
public:
    // Recurses into every element except a trkpt, whose children belong to readPoint; it stops at
    // the first bad point and leaves the points read so far in the vector, which readGPX then
    // clears.
    bool read(xmlNode* node, std::vector<CLTrackPoint>& points, std::string& message) {
        for (xmlNode* child = node->children; child; child = child->next) {
            if (child->type != XML_ELEMENT_NODE) continue;
            if (named(child, "trkpt")) {
                CLTrackPoint point;
                // Points are numbered from 1 across the whole document: with two points in the
                // first track, the third point of the second is "track point 5".
                if (!readPoint(child, points.size() + 1, point, message)) return false;
                points.push_back(point);
            } else if (!read(child, points, message)) {
                return false;
            }
        }
        return true;
    }

private:
    bool readPoint(xmlNode* node, size_t number, CLTrackPoint& point, std::string& message) {
        std::string where = "track point " + std::to_string(number) + ": ";
        bool hasLatitude = false, hasLongitude = false;
        std::string latitude = attribute(node, "lat", hasLatitude);
        std::string longitude = attribute(node, "lon", hasLongitude);
        if (!hasLatitude || !hasLongitude) return fail(message, where + "no lat or lon");
        // The bounds are inclusive, so 90 and -90 pass while 90.5 fails; the message quotes the
        // text as written in the file.
        if (!parseNumber(latitude, point.coordinate.latitude) || std::fabs(point.coordinate.latitude) > 90) {
            return fail(message, where + "the latitude \"" + latitude + "\" is not one of -90 to 90");
        }
        if (!parseNumber(longitude, point.coordinate.longitude) || std::fabs(point.coordinate.longitude) > 180) {
            return fail(message, where + "the longitude \"" + longitude + "\" is not one of -180 to 180");
        }
        // Defaults come first, so a value the point leaves out keeps NaN or -1.
        point.elevation = kNotGiven;
        point.time = kNotGiven;
        point.course = -1;
        point.speed = -1;
        if (!readValue(node, "ele", where, point.elevation, message)) return false;
        if (!readValue(node, "course", where, point.course, message)) return false;
        if (!readValue(node, "speed", where, point.speed, message)) return false;
        // -1 stands for "not given", so a course written as -1 passes as if absent; any other
        // course must lie in [0, 360): 359.9 passes, 360 fails. These checks follow all three
        // reads, so a value that is not a number is reported first.
        if (point.course != -1 && (point.course < 0 || point.course >= 360)) {
            return fail(message, where + "the course is not one of 0 to 360");
        }
        // A speed of -1 likewise reads as absent; -0.5 fails.
        if (point.speed != -1 && point.speed < 0) return fail(message, where + "the speed is negative");
        // A time the formatter cannot read fails the point; one without a zone is read as UTC.
        if (xmlNode* time = findDescendant(node, "time")) {
            Ref<NSDate> date = dates()->dateFromString(ns(text(time)));
            if (!date) return fail(message, where + "the time \"" + text(time) + "\" is not an ISO 8601 time");
            point.time = date->timeIntervalSince1970();
        }
        return true;
    }

    // A missing element leaves value at its default and succeeds; a present one must hold a number
    // after trimming, e.g. "<ele> 12 </ele>" gives 12.
    static bool readValue(xmlNode* node, const char* name, const std::string& where, double& value,
                          std::string& message) {
        xmlNode* element = findDescendant(node, name);
        if (!element) return true;
        std::string content = text(element);
        if (!parseNumber(content, value)) return fail(message, where + name + " \"" + content + "\" is not a number");
        return true;
    }

    static bool fail(std::string& message, const std::string& text) {
        message = text;
        return false;
    }

    // Made when the first time element is read and reused after that, so a track without times
    // never builds a formatter.
    const Ref<ISO8601DateFormatter>& dates() {
        if (!dates_) {
            dates_ = ISO8601DateFormatter::formatter();
            // GPX times are UTC; a time without a zone is read as UTC too.
            dates_->setDefaultTimeZone(NSTimeZone::timeZoneWithName(ns("UTC")));
        }
        return dates_;
    }

    Ref<ISO8601DateFormatter> dates_;
};

}  // namespace

bool CLLocationSource::readGPX(const void* bytes, size_t size, std::vector<CLTrackPoint>& points,
                               std::string& message) {
    // Cleared first, so every failing path returns an empty vector.
    points.clear();
    // xmlReadMemory takes an int length, so a buffer above INT_MAX bytes is refused here rather
    // than cut short by the cast.
    if (size > static_cast<size_t>(std::numeric_limits<int>::max())) {
        message = "the track is too large";
        return false;
    }
    // No network, no entity expansion, no DTD loading, and no messages on the console.
    xmlDoc* document = xmlReadMemory(static_cast<const char*>(bytes), static_cast<int>(size), "track.gpx", nullptr,
                                     XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (!document) {
        const xmlError* error = xmlGetLastError();
        // The text of libxml2's last error is added when there is one; its trailing newlines are
        // removed.
        message = std::string("the track is not XML") + (error && error->message ? ": " + std::string(error->message) : "");
        while (!message.empty() && message.back() == '\n') message.pop_back();
        return false;
    }
    xmlNode* root = xmlDocGetRootElement(document);
    bool ok = false;
    // The root must be an element named exactly "gpx"; well-formed XML with another root fails
    // here.
    if (!root || !named(root, "gpx")) {
        message = "the document is not GPX (its root is not gpx)";
    } else if (TrackReader().read(root, points, message)) {
        // A GPX document that holds only waypoints or routes passes the reader but has no trkpt,
        // so it is refused.
        ok = !points.empty();
        if (!ok) message = "the track has no points (trkpt)";
    }
    xmlFreeDoc(document);
    // Also drops the points a failed reader left behind.
    if (!ok) points.clear();
    return ok;
}

bool CLLocationSource::readGPXFile(const std::string& path, std::vector<CLTrackPoint>& points, std::string& message) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        message = "cannot read " + path;
        return false;
    }
    std::string bytes;
    char chunk[65536];
    // read() turns false on the last, partial chunk, but gcount() still holds its bytes, so the
    // loop appends them and ends only when a read yields nothing.
    while (file.read(chunk, sizeof chunk) || file.gcount() > 0) {
        bytes.append(chunk, static_cast<size_t>(file.gcount()));
        // The check follows each append, so reading stops within one 64 KiB chunk of the 256 MiB
        // limit instead of loading a larger file whole.
        if (bytes.size() > kMaximumFileSize) {
            message = path + " is too large for a track";
            return false;
        }
    }
    // readGPX's message gets the path in front, e.g. "walk.gpx: track point 3: no lat or lon".
    if (!readGPX(bytes.data(), bytes.size(), points, message)) {
        message = path + ": " + message;
        return false;
    }
    return true;
}
