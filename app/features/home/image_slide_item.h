#pragma once

#include "models/feed_models.h"

#include <QMetaType>
#include <QObject>
#include <QString>

namespace lv {

// One banner of the image slider as its card shows it; the action stays typed
// for openAction.
struct ImageSlideItem
{
    Q_GADGET
    Q_PROPERTY(QString imageUrl READ imageUrl CONSTANT)
    // The trimmed title; empty shows no label.
    Q_PROPERTY(QString label READ label CONSTANT)

public:
    ImageSlide slide;

    QString imageUrl() const { return slide.imageUrl; }
    QString label() const { return slide.title.value_or(QString()).trimmed(); }

    friend bool operator==(const ImageSlideItem &a, const ImageSlideItem &b)
    {
        return a.slide.imageUrl == b.slide.imageUrl && a.slide.title == b.slide.title && a.slide.action == b.slide.action;
    }
};

} // namespace lv

Q_DECLARE_METATYPE(lv::ImageSlideItem)
