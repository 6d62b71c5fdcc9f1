#pragma once

#include "catalogue_sample.h"

#include <QString>

namespace lv::testservice {

class TestService;

// The sample clips and subtitle files the playable streams serve.
struct PlaybackMediaFiles
{
    QString clip360; // sources up to 480 lines
    QString clip720; // sources of 720 lines and more
    QString subtitleUtf8;
    QString subtitleUtf16;
    QString subtitleWindows1256;
};

// Makes GET "/content/{id}/streams" answer with places this service serves on
// `base`: every source of the sample catalogue is a clip (by its quality's
// height), every sidecar subtitle a file in one of the three encodings. Adds
// the fixture titles below, whose streams fail in the ways a player must show.
// Title states and progress saves stay those of the content endpoints.
void addPlaybackEndpoints(TestService &service, int base, const PlaybackMediaFiles &files);

namespace playbackTitles {
// The feature film: dubbed (fa sidecar in Windows-1256), subtitled (fa in UTF-8,
// en in UTF-16) and original (en in UTF-8); 1080p, 720p and 480p.
constexpr qint64 film = catalogue::featureFilm;
constexpr qint64 series = catalogue::featureSeries; // dubbed and subtitled, 1080p and 720p
// Outside the catalogue: streams only (no title state, no saves).
constexpr qint64 refusedFilm = 9201;   // every source answers 404
constexpr qint64 stalledFilm = 9202;   // every source is read and never answered
constexpr qint64 noSources = 9203;     // a film without sources
constexpr qint64 emptySeries = 9204;   // a series without episodes
constexpr qint64 localSubtitles = 9205; // playable, its subtitles name a file path and a file URL
constexpr qint64 gappedSeries = 9206;   // one season: episodes 1 and 3 listed without sources, 2 playable
} // namespace playbackTitles

} // namespace lv::testservice
