/*
 * Keeps the chosen port and the last port that answered as two strings in QSettings. Keys never
 * saved load as empty strings.
 */
#include "ui/qt/QtPortPreferenceStore.h"

namespace {

const QString kChosen = QStringLiteral("port/chosen");
const QString kLastAnswered = QStringLiteral("port/lastAnswered");

}  // namespace

QtPortPreferenceStore::QtPortPreferenceStore()
    : settings_(QSettings::UserScope, QStringLiteral("flash-updater"), QStringLiteral("flash-updater")) {}

// IniFormat reads and writes the named file directly.
QtPortPreferenceStore::QtPortPreferenceStore(const QString& settingsFile)
    : settings_(settingsFile, QSettings::IniFormat) {}

PortPreference QtPortPreferenceStore::Load() {
    return {settings_.value(kChosen).toString().toStdString(), settings_.value(kLastAnswered).toString().toStdString()};
}

void QtPortPreferenceStore::Save(const PortPreference& preference) {
    settings_.setValue(kChosen, QString::fromStdString(preference.chosen));
    settings_.setValue(kLastAnswered, QString::fromStdString(preference.lastAnswered));
    // Writes to storage now rather than at a later flush.
    settings_.sync();
}
