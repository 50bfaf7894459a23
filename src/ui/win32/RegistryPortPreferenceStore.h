#pragma once

#include "link/PortPreference.h"

// The port preference under HKEY_CURRENT_USER\Software\FlashUpdater (the user's alone), or under
// the key given below HKEY_CURRENT_USER.
class RegistryPortPreferenceStore final : public PortPreferenceStore {
public:
    explicit RegistryPortPreferenceStore(const wchar_t* key = L"Software\\FlashUpdater") : key_(key) {}

    PortPreference Load() override;
    void Save(const PortPreference& preference) override;

private:
    const wchar_t* key_;
};
