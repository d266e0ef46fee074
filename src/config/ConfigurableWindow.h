#pragma once

class IndexPanel;

namespace config {

// What the Configure dialog needs of the record window it configures. The site window and the bird
// window implement it with the members they already have.
class ConfigurableWindow {
public:
    virtual ~ConfigurableWindow() = default;

    // Label, visibility and width of slot n, read back from the settings.
    virtual void applySlot(int n) = 0;
    // The window's index panel: the dialog refills its field chooser and selects the first entry,
    // which reloads the index for that field.
    virtual IndexPanel* indexPanel() const = 0;
};

} // namespace config
