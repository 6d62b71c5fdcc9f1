/*
 * Draws the sample catalogue's pictures on request, so that no image files are needed. The
 * constructor gives the host a maker that hands the end of a requested path to imageAt, then
 * points the catalogue's media base at the host; the destructor puts the former base back. imageAt
 * matches the path against its patterns and picks a size and a seed, from which drawn computes the
 * pixels, so the same path gives the same picture.
 */
#include "catalogue_images.h"

#include "catalogue_sample.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace lv::testservice {

namespace {

// Used both to place the images on the host and to recognise their paths in the maker, so the two
// cannot drift apart.
const QString kPath = QStringLiteral("/catalogue");

struct Rgb
{
    double r, g, b;
};

// Expects a hue in degrees from 0 and the other two from 0 to 1; the channels come out from 0 to
// 255. The hue picks one of six sectors of 60 degrees: 90 gives h = 1.5, so green is full and red
// halfway between the lowest and highest channel.
Rgb fromHsv(int hue, double saturation, double value)
{
    const double c = value * saturation;
    const double h = std::fmod(hue / 60.0, 6.0);
    const double x = c * (1 - std::abs(std::fmod(h, 2.0) - 1));
    const double m = value - c;
    Rgb rgb{0, 0, 0};
    switch (int(h)) {
    case 0: rgb = {c, x, 0}; break;
    case 1: rgb = {x, c, 0}; break;
    case 2: rgb = {0, c, x}; break;
    case 3: rgb = {0, x, c}; break;
    case 4: rgb = {x, 0, c}; break;
    default: rgb = {c, 0, x}; break;
    }
    return {(rgb.r + m) * 255, (rgb.g + m) * 255, (rgb.b + m) * 255};
}

// A diagonal gradient in colours of its own per seed with a faint disc, as a
// portable pixmap, which Qt reads without plugins; each image tells apart.
QByteArray drawn(int width, int height, int seed)
{
    // 47 shares no factor with 360, so seeds 0 to 359 each get their own starting hue. Seed 1 runs
    // from hue 47 to 107.
    const Rgb a = fromHsv((seed * 47) % 360, 0.63, 0.59);
    const Rgb b = fromHsv((seed * 47 + 60) % 360, 0.78, 0.24);
    QByteArray image = "P6\n" + QByteArray::number(width) + ' ' + QByteArray::number(height) + "\n255\n";
    const qsizetype header = image.size();
    // Three bytes a pixel follow the header. The write pointer is taken after this, because
    // resizing may move the buffer.
    image.resize(header + qsizetype(width) * height * 3);
    char *out = image.data() + header;
    const double cx = width * 2.0 / 3, cy = height / 3.0, radius = width / 4.0;
    const double span = double(width) * width + double(height) * height;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The position along the diagonal: 0 at the top left pixel and just under 1 at the
            // bottom right.
            const double t = (double(x) * width + double(y) * height) / span;
            double r = a.r + (b.r - a.r) * t, g = a.g + (b.g - a.g) * t, bl = a.b + (b.b - a.b) * t;
            if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius) {
                // Mixes in about 16 percent white: a channel of 100 becomes 124.
                constexpr double alpha = 40.0 / 255;
                r += (255 - r) * alpha;
                g += (255 - g) * alpha;
                bl += (255 - bl) * alpha;
            }
            *out++ = char(std::clamp(int(r), 0, 255));
            *out++ = char(std::clamp(int(g), 0, 255));
            *out++ = char(std::clamp(int(bl), 0, 255));
        }
    }
    return image;
}

// Nothing for an unknown title or kind. The kinds add different amounts to the id, so the pictures
// of one title differ in colour: title 5 has seed 5 for its poster and 12 for its backdrop.
std::optional<QByteArray> titleImage(qint64 id, const QString &kind)
{
    if (!catalogue::title(id))
        return std::nullopt;
    const int seed = int(id);
    if (kind == QLatin1String("poster"))
        return drawn(200, 300, seed);
    if (kind == QLatin1String("backdrop"))
        return drawn(400, 232, seed + 7);
    if (kind == QLatin1String("background") || kind == QLatin1String("featured"))
        return drawn(640, 360, seed + (kind == QLatin1String("featured") ? 13 : 11));
    if (kind == QLatin1String("still"))
        return drawn(400, 225, seed + 17);
    return std::nullopt;
}

std::optional<QByteArray> termImage(const QString &slug)
{
    // Genres are tried first, so a slug that names both a genre and a country gets the genre's
    // picture.
    if (const CatalogueTerm *g = catalogue::genre(slug))
        return drawn(240, 120, int(g->id));
    if (const CatalogueTerm *c = catalogue::country(slug))
        return drawn(240, 120, int(c->id) + 3);
    return std::nullopt;
}

std::optional<QByteArray> topicImage(qint64 id, bool cover)
{
    for (const CatalogueTopic &t : catalogue::topics())
        if (t.id == id)
            return cover ? drawn(640, 240, int(id) + 9) : drawn(240, 120, int(id) + 5);
    return std::nullopt;
}

} // namespace

// The former base is read here, before the body replaces it.
CatalogueImages::CatalogueImages(const TestPki &pki) : m_host(pki), m_previous(catalogue::mediaBase())
{
    m_host.setMaker([](const QString &path) -> std::optional<QByteArray> {
        // The slash is part of the test, so a path that merely begins with the same letters is
        // refused. "/catalogue/5/poster.jpg" is passed on as "5/poster.jpg".
        if (!path.startsWith(kPath + QLatin1Char('/')))
            return std::nullopt;
        return imageAt(path.mid(kPath.size() + 1));
    });
    // Set last, so that addresses built from the new base lead to a host that already has its
    // maker.
    catalogue::setMediaBase(m_host.place(kPath).toString());
}

// The base is shared by the whole process, so objects whose lives overlap must be destroyed in
// reverse order, or an older base comes back too early.
CatalogueImages::~CatalogueImages()
{
    catalogue::setMediaBase(m_previous);
}

std::optional<QByteArray> CatalogueImages::imageAt(const QString &tail)
{
    // The patterns are compiled once and anchored at both ends. Their beginnings differ, so a path
    // fits one at most and the order of the tests does not matter.
    static const QRegularExpression titled(QStringLiteral("^(\\d+)/(poster|backdrop|background|featured|still)\\.jpg$"));
    static const QRegularExpression term(QStringLiteral("^terms/([^/]+)\\.jpg$"));
    static const QRegularExpression topic(QStringLiteral("^topics/(\\d+)(-cover)?\\.jpg$"));
    static const QRegularExpression banner(QStringLiteral("^banners/([1-5])\\.jpg$"));
    static const QRegularExpression person(QStringLiteral("^people/(\\d+)\\.jpg$"));
    static const QRegularExpression collection(QStringLiteral("^collections/(\\d+)\\.jpg$"));
    static const QRegularExpression avatar(QStringLiteral("^avatars/(\\d+)\\.jpg$"));
    static const QRegularExpression plan(QStringLiteral("^plans/(\\d+)\\.jpg$"));
    QRegularExpressionMatch m;
    if ((m = titled.match(tail)).hasMatch())
        return titleImage(m.captured(1).toLongLong(), m.captured(2));
    if ((m = term.match(tail)).hasMatch())
        return termImage(m.captured(1));
    // The second group takes part only for a cover: "topics/3-cover.jpg" gives the wide picture
    // with seed 12.
    if ((m = topic.match(tail)).hasMatch())
        return topicImage(m.captured(1).toLongLong(), m.hasCaptured(2));
    if ((m = banner.match(tail)).hasMatch())
        return drawn(600, 240, m.captured(1).toInt() * 11);
    // People are looked up first, while banners, collections, avatars and plans are drawn from the
    // number alone.
    if ((m = person.match(tail)).hasMatch())
        return catalogue::person(m.captured(1).toLongLong()) ? std::optional(drawn(200, 300, m.captured(1).toInt() + 1))
                                                              : std::nullopt;
    if ((m = collection.match(tail)).hasMatch())
        return drawn(400, 225, m.captured(1).toInt());
    if ((m = avatar.match(tail)).hasMatch())
        return drawn(96, 96, m.captured(1).toInt() + 5);
    if ((m = plan.match(tail)).hasMatch())
        return drawn(96, 96, m.captured(1).toInt() + 29);
    return std::nullopt;
}

} // namespace lv::testservice
