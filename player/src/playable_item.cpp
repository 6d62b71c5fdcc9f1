/*
 * Builds an item's text key on first use and keeps it: content 12, season 1, episode 3 gives
 * 12_s1e3_720p_dubbed; a missing season or episode counts as 0.
 */
#include "playable_item.h"

namespace lv {

PlayableItem::PlayableItem(Fields fields) : m_f(std::move(fields)), m_valid(true) { }

QString PlayableItem::key() const
{
    if (!m_key) {
        if (m_f.isSeries)
            m_key = QStringLiteral("%1_s%2e%3_%4_%5")
                        .arg(m_f.contentId)
                        .arg(m_f.season.value_or(0))
                        .arg(m_f.episode.value_or(0))
                        .arg(m_f.qualityLabel, m_f.version);
        else
            m_key = QStringLiteral("%1_movie_%2_%3").arg(m_f.contentId).arg(m_f.qualityLabel, m_f.version);
    }
    return *m_key;
}

} // namespace lv
