#pragma once

#include <QSettings>
#include <QString>

#include "link/PortPreference.h"

// The port preference in the user's settings of the program (on Linux
// ~/.config/flash-updater/flash-updater.conf), or in the settings file named.
class QtPortPreferenceStore final : public PortPreferenceStore {
public:
    QtPortPreferenceStore();
    explicit QtPortPreferenceStore(const QString& settingsFile);

    PortPreference Load() override;
    void Save(const PortPreference& preference) override;

private:
    QSettings settings_;
};
