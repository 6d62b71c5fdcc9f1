#include "utils/lv_icons.h"

#include <QDebug>
#include <QPainter>
#include <QSvgRenderer>

#include <map>

namespace lv {

namespace {

// Code point → Iconsax icon ("linear" style; a "filled" one is the linear
// drawing filled), chosen by what each place shows.
const std::map<int, const char *> &table()
{
    static const std::map<int, const char *> icons = {
        {0x0552, "play-circle"},       // continue watching
        {0xE92D, "chevron-down"},      // menus and accordions that open downwards (drawn)
        {0xE931, "arrow-left-01"},     // "see all" links: onwards in a right-to-left row
        {0xE936, "arrow-right-01"},    // back
        {0xE990, "cake"},              // date of birth
        {0xE995, "candle"},            // date of death
        {0xE9A2, "close"},             // closing a chip or a dialog (drawn)
        {0xE9B3, "video-play"},        // archive of films and series
        {0xE9C6, "clock"},             // a recent search
        {0xE9C8, "close-circle"},      // a failed payment
        {0xE9D4, "document-download"}, // update badge, download and install
        {0xE9E7, "clock"},             // easy-login code expired
        {0xE9F3, "crown-1"},           // buy a subscription
        {0xEA05, "diamonds"},          // plan card, third of the cycle
        {0xEA0C, "filter"},            // catalogue filters
        {0xEA1E, "import-arrow-01"},   // download and install the update
        {0xEA58, "medal-star"},        // plan card, first of the cycle
        {0xEA5C, "category"},          // sidebar entry without an icon of its own
        {0xEA93, "eye"},               // show the password
        {0xEA95, "eye-slash"},         // hide the password
        {0xEAA2, "archive-tick"},      // watchlist
        {0xEAB2, "home-2"},            // home
        {0xEABB, "gallery"},           // image placeholder
        {0xEAC1, "instagram"},         // Instagram link
        {0xEADD, "location"},          // place of birth
        {0xEAE3, "key"},               // change password
        {0xEAE4, "lock"},              // the watchlist of a signed-out user
        {0xEAE9, "logout-01"},         // sign out
        {0xEB18, "minus"},             // an excluded filter option (drawn)
        {0xEB24, "mobile"},            // mobile number
        {0xEB33, "monitor"},           // approve a new device
        {0xEB34, "monitor-mobile"},    // active sessions
        {0xEB55, "notification"},      // notifications
        {0xEB93, "receipt-item"},      // purchase history
        {0xEBA5, "refresh-arrow-01"},  // retry, check again
        {0xEBC2, "scan-barcode"},      // easy login by QR code
        {0xEBCB, "search-normal"},     // search
        {0xEBCD, "search-normal"},     // the search page's hint
        {0xEBDE, "setting-2"},         // settings, maintenance
        {0xEBE0, "filter-search"},     // advanced search filter
        {0xEBF9, "sort"},              // catalogue sort
        {0xEC05, "sms"},               // e-mail
        {0xEC0F, "crown"},             // plan card, second of the cycle
        {0xEC32, "tick-circle"},       // success toast, an applied coupon, a completed payment
        {0xEC3B, "check"},             // a chosen option (drawn)
        {0xEC44, "trash"},             // clear the cache, remove from the watchlist
        {0xEC47, "trend-up"},          // a most-searched text
        {0xEC52, "user"},              // profile
        {0xEC64, "archive-slash"},     // empty watchlist
        {0xEC66, "star"},              // what a person is known for
        {0xEC6D, "volume-high"},       // player volume
        {0xEC71, "volume-slash"},      // player muted
        {0xEC7E, "warning-2"},         // error toast, start-up failure
        {0xEC84, "wifi"},              // no connection, error view
        {0xEC9C, "volume-high"},       // sign-in video with sound
        {0xECA0, "volume-slash"},      // sign-in video muted
        // Our own code points for icons the account area needs beyond the font's.
        {0xF8A0, "television"},        // session on a TV
        {0xF8A1, "phone-robot"},       // session on an Android device (neutral drawing)
        {0xF8A2, "laptop"},            // session on an Apple device (neutral drawing)
        {0xF8A3, "desktop-window"},    // session on Windows (neutral drawing)
        {0xF8A4, "global"},            // session in a browser, IP address
        {0xF8A5, "devices"},           // session on another device, platform
        {0xF8A7, "clock"},             // a session's last visit
        {0xF8A8, "info-circle"},       // dashboard announcement
        {0xF8C0, "ticket-discount"},   // the coupon section
        {0xF8C1, "document-text"},     // purchase terms
        // The player's controls.
        {0xF8B0, "pause"},             // pause
        {0xF8B1, "previous"},          // previous episode
        {0xF8B2, "next"},              // next episode
        {0xF8B3, "timer"},             // playback speed
        {0xF8B4, "maximize-4"},        // enter full screen
        {0xF8B5, "maximize-3"},        // leave full screen
        {0xF8B6, "maximize"},          // fill the view (cover)
        {0xF8B7, "maximize-2"},        // fit inside the view (contain)
        {0xF8B8, "menu-board"},        // the episode list
        {0xF8B9, "wifi-slash"},        // the player's error box (drawn: "wifi" struck through as the set's slashed icons)
        // The title page.
        {0xED40, "play"},              // play online
        {0xED41, "video-circle"},      // trailer
        {0xED42, "archive-add"},       // add to the watchlist
        {0xED43, "refresh-circle"},    // update line and history
        {0xED44, "close-circle"},      // close a dialog
        {0xED45, "info-circle"},       // specifications tab
        {0xED46, "layer"},             // collections tab
        {0xED47, "messages-2"},        // comments tab
        {0xED48, "magic-star"},        // related titles tab
        {0xED49, "calendar"},          // year, airing days
        {0xED4A, "shield-tick"},       // age rating
        {0xED4B, "clock"},             // runtime
        {0xED4C, "activity"},          // series status
        {0xED4D, "global"},            // countries
        {0xED4E, "language-square"},   // languages
        {0xED4F, "dollar-circle"},     // budget
        {0xED50, "ranking"},           // top 250 rank
        {0xED51, "cup"},               // awards
        {0xED52, "microphone-2"},      // dubbing
        {0xED54, "star"},              // score mark fallback
        {0xED55, "copy"},              // copy a link
        {0xED56, "arrow-down-01"},     // open a season or pack
        {0xED57, "edit-2"},            // edit one's comment
        {0xED58, "like-1"},            // like a comment
        {0xED59, "dislike"},           // dislike a comment
        {0xED5A, "eye"},               // no spoiler
        {0xED5B, "eye-slash"},         // spoiler, and its mask
        {0xED5C, "like-1 (filled)"},   // one's like of a comment
        {0xED5D, "dislike (filled)"},  // one's dislike of a comment
    };
    return icons;
}

} // namespace

LvIcons &LvIcons::instance()
{
    static auto *icons = new LvIcons;
    return *icons;
}

LvIcons *LvIcons::create(QQmlEngine *engine, QJSEngine *)
{
    installImageProvider(engine);
    QJSEngine::setObjectOwnership(&instance(), QJSEngine::CppOwnership);
    return &instance();
}

void LvIcons::installImageProvider(QQmlEngine *engine)
{
    if (engine && !engine->imageProvider(QStringLiteral("lvicon")))
        engine->addImageProvider(QStringLiteral("lvicon"), new LvIconImageProvider);
}

QString LvIcons::iconName(int glyph)
{
    const auto it = table().find(glyph);
    return it == table().end() ? QString() : QString::fromLatin1(it->second);
}

QList<int> LvIcons::glyphs()
{
    QList<int> out;
    for (const auto &entry : table())
        out << entry.first;
    return out;
}

QString LvIcons::resourcePath(int glyph)
{
    return QStringLiteral(":/Lumivor/assets/icons/%1.svg").arg(glyph, 0, 16);
}

bool LvIcons::has(int glyph) const
{
    if (table().count(glyph))
        return true;
    if (glyph != 0 && !m_reported.contains(glyph)) {
        m_reported.insert(glyph);
        qDebug().noquote() << "No icon for glyph" << QStringLiteral("0x") + QString::number(glyph, 16).toUpper();
    }
    return false;
}

QUrl LvIcons::source(int glyph) const
{
    if (!has(glyph))
        return {};
    return QUrl(QStringLiteral("qrc") + resourcePath(glyph));
}

QUrl LvIcons::tinted(int glyph, const QColor &color) const
{
    if (!has(glyph))
        return {};
    return QUrl(QStringLiteral("image://lvicon/%1/%2").arg(glyph, 0, 16).arg(color.name(QColor::HexArgb).mid(1)));
}

QImage LvIconImageProvider::requestImage(const QString &id, QSize *size, const QSize &requestedSize)
{
    const QStringList parts = id.split(QLatin1Char('/'));
    bool ok = false;
    const int glyph = parts.value(0).toInt(&ok, 16);
    const QColor color(QLatin1Char('#') + parts.value(1));
    QSvgRenderer svg(LvIcons::resourcePath(glyph));
    const QSize target(requestedSize.width() > 0 ? requestedSize.width() : 24,
                       requestedSize.height() > 0 ? requestedSize.height() : 24);
    QImage image(target, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    if (ok && svg.isValid() && color.isValid()) {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        svg.render(&painter, QRectF(QPointF(0, 0), QSizeF(target)));
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(image.rect(), color);
    }
    if (size)
        *size = target;
    return image;
}

} // namespace lv
