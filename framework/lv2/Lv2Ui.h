// The LV2 editor: the product's own editor embedded in the host's window
// (ui:parent), reaching the running instance through instance access. All
// calls into the host (write, touch, resize) are made on the host's UI
// thread: from instantiate, idle and port_event. When the host promises to
// call idle (ui:idleInterface), the editor window has no thread of its own
// and does all its work in idle; otherwise it runs its own event thread, as
// under VST 2, and the editor's changes reach the host at the next call the
// host makes into the UI. The host's scale comes as the ui:scaleFactor
// option, at instantiation or later through the options interface; sizes
// go to the host through ui:resize.
#pragma once

#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>

#include <chrono>
#include <cstdint>
#include <memory>

#include "framework/editor/EditorSlot.h"

namespace vexil {
class IGraphicsX11;
}  // namespace vexil

namespace vexil::lv2 {

class Lv2Plugin;

class Lv2Ui {
  public:
    // Null without a parent window, instance access or an editor, or while
    // another UI shows the instance's editor.
    static Lv2Ui* Create(LV2UI_Write_Function write, LV2UI_Controller controller,
                         LV2UI_Widget* widget, const LV2_Feature* const* features);
    ~Lv2Ui();
    Lv2Ui(const Lv2Ui&) = delete;
    Lv2Ui& operator=(const Lv2Ui&) = delete;

    void PortEvent(std::uint32_t port, std::uint32_t size, std::uint32_t format,
                   const void* buffer);
    // 0 while the window is open, 1 once it is gone.
    int Idle();
    // The options interface: the host's ui:scaleFactor. Get answers it.
    std::uint32_t GetOptions(LV2_Options_Option* options);
    std::uint32_t SetOptions(const LV2_Options_Option* options);

  private:
    Lv2Ui(Lv2Plugin& plugin, LV2UI_Write_Function write, LV2UI_Controller controller,
          const LV2UI_Touch* touch);
    // Hands the editor's gestures and values to the host.
    void Deliver();
    // Takes a ui:scaleFactor among the options; false when there is none
    // or it is refused.
    bool TakeScale(const LV2_Options_Option* options);
    // Tells the host the editor's size; false when the host cannot be told
    // or refuses.
    bool ReportSize(int width, int height);

    Lv2Plugin& plugin_;
    // The editor is made with the UI and destroyed with it.
    EditorSlot slot_;
    IGraphicsX11* editor_ = nullptr;
    LV2UI_Write_Function write_;
    LV2UI_Controller controller_;
    const LV2UI_Touch* touch_;
    const LV2UI_Resize* resize_ = nullptr;
    LV2_URID scaleFactor_ = 0;
    LV2_URID float_ = 0;
    // The scale handed out by the options interface; the host reads it
    // through the pointer we give it.
    float answeredScale_ = 1.0f;
    // Parameters the user is dragging: host echoes of older values are not
    // shown meanwhile.
    std::unique_ptr<bool[]> grabbed_;
    // The editor runs on the host's idle calls (no thread of its own).
    bool hostLoop_ = false;
    std::chrono::steady_clock::time_point nextTick_;
};

}  // namespace vexil::lv2
