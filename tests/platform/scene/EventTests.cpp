/*
 * Checks how an EventSystem turns raw pointer, key and text events into notifications on scene
 * nodes: hit testing, press and click routing, hover, selection, tints, slider drags and text
 * entry. The Events fixture owns a scene and an event system built on it; its helpers place nodes
 * around the canvas centre and pass events straight to Process, so a notification caused by an
 * event has arrived when the helper returns. Effects that take time need Update, which the Tints
 * fixture calls in fixed steps. Other fixtures extend Events with a ready-made slider or input
 * field and collect callbacks in vectors. Pointer id 0 acts as the mouse in these tests, and other
 * ids act as touches.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/InputEvent.h"
#include "platform/scene/Button.h"
#include "platform/scene/Clip.h"
#include "platform/scene/EventSystem.h"
#include "platform/scene/GroupFader.h"
#include "platform/scene/IDragHandler.h"
#include "platform/scene/IPointerClickHandler.h"
#include "platform/scene/IPointerDownHandler.h"
#include "platform/scene/IPointerEnterHandler.h"
#include "platform/scene/IPointerExitHandler.h"
#include "platform/scene/IPointerUpHandler.h"
#include "platform/scene/Image.h"
#include "platform/scene/InputField.h"
#include "platform/scene/Label.h"
#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Slider.h"

namespace Zarvek::Platform {
namespace {

// Writes every pointer notification it gets into a shared log, as "Name:down" etc.
class PointerProbe : public Component,
                     public IPointerDownHandler,
                     public IPointerUpHandler,
                     public IPointerEnterHandler,
                     public IPointerExitHandler,
                     public IPointerClickHandler {
public:
    // The log is borrowed, so it has to outlive any notification the probe can still get. Probes
    // given the same log would also record their order relative to each other.
    PointerProbe(Node& node, std::vector<std::string>* log) : Component(node), _log(log) {}
    void OnPointerDown(const PointerEvent&) override { Write("down"); }
    void OnPointerUp(const PointerEvent&) override { Write("up"); }
    void OnPointerEnter(const PointerEvent&) override { Write("enter"); }
    void OnPointerExit(const PointerEvent&) override { Write("exit"); }
    void OnPointerClick(const PointerEvent&) override { Write("click"); }

private:
    void Write(const char* what) { _log->push_back(GetNode().Name() + ":" + what); }
    std::vector<std::string>* _log;
};

using Log = std::vector<std::string>;

// A scene with an event system and helpers that send pointer and key events at points
// relative to the canvas centre.
class Events : public testing::Test {
protected:
    // The Image makes the node hittable, because hit testing looks for graphics; a bare node made
    // with CreateChild takes no hits itself. The position is measured from the parent's centre, so
    // a 100 by 100 box at the default position under the root covers -50 to 50 both ways.
    Node& Box(Node& parent, const char* name, Vector2 size, Vector2 position = {}) {
        Node& node = parent.CreateChild(name);
        node.SetSizeDelta(size);
        node.SetAnchoredPosition(position);
        node.AddComponent<Image>();
        return node;
    }
    // Canvas points relative to the canvas centre; the window is the reference size.
    void Send(InputEvent::Kind kind, Vector2 offset, std::int64_t id = 1) {
        InputEvent event;
        event.kind = kind;
        event.pointerId = id;
        // Half of the 720 by 1280 reference size is the canvas centre, so an offset of {10, 10} is
        // sent as {370, 650}. Both this and HitAt rely on the window keeping that size.
        event.position = Vector2{360, 640} + offset;
        events.Process(event);
    }
    void Down(Vector2 at, std::int64_t id = 1) { Send(InputEvent::Kind::PointerDown, at, id); }
    void Move(Vector2 at, std::int64_t id = 1) { Send(InputEvent::Kind::PointerMove, at, id); }
    void Up(Vector2 at, std::int64_t id = 1) { Send(InputEvent::Kind::PointerUp, at, id); }
    // No move is sent between the two, so the event system has to take the hover target from the
    // press and release events themselves.
    void Tap(Vector2 at, std::int64_t id = 1) {
        Down(at, id);
        Up(at, id);
    }
    // The text counts only for the kinds that carry some, such as Text and Paste; for the rest it
    // stays empty by default.
    void Key(InputEvent::Kind kind, std::string text = {}) {
        InputEvent event;
        event.kind = kind;
        event.text = std::move(text);
        events.Process(event);
    }
    Node* HitAt(Vector2 offset) {
        // Returns the node of the graphic that was hit, which may be a child of the node that
        // would handle the event. Null means nothing was hit, so dereference the result only where
        // a hit is certain.
        Graphic* g = events.HitTest(Vector2{360, 640} + offset);
        return g ? &g->GetNode() : nullptr;
    }

    // The scene must stay declared before the event system: members are built in declaration order
    // and destroyed in reverse, and the event system is constructed from the scene.
    Scene scene;
    EventSystem events{scene};
    Log log;
};

TEST_F(Events, ATapGivesEnterDownUpClickExit) {
    Box(scene.Root(), "Cell", {100, 100}).AddComponent<PointerProbe>(&log);
    // A touch has no hover before it lands, so enter comes together with the press. Lifting the
    // finger ends the hover, so exit comes last, after the click.
    Tap({10, 10});
    EXPECT_EQ(log, (Log{"Cell:enter", "Cell:down", "Cell:up", "Cell:click", "Cell:exit"}));
}

TEST_F(Events, APressThatEndsElsewhereGivesDownExitUpButNoClick) {
    Box(scene.Root(), "Button", {100, 100}).AddComponent<PointerProbe>(&log);
    Down({0, 0});
    // The box reaches only 50 from the centre, so this move leaves it. The exit is reported at
    // once, but the up still goes to the node that was pressed, not to whatever lies under the
    // pointer.
    Move({300, 0});
    Up({300, 0});
    EXPECT_EQ(log, (Log{"Button:enter", "Button:down", "Button:exit", "Button:up"}));

    // Released far away without a move in between: the same, and still no click.
    log.clear();
    Down({0, 0});
    // The release carries the new position itself, so the exit is worked out from it and logged
    // before the up.
    Up({0, 400});
    EXPECT_EQ(log, (Log{"Button:enter", "Button:down", "Button:exit", "Button:up"}));
}

TEST_F(Events, EventsGoToTheNearestHandlerUpTheTree) {
    Node& button = Box(scene.Root(), "Button", {200, 100});
    button.AddComponent<PointerProbe>(&log);
    // The label covers the whole button and is drawn above it, so it is the label that gets hit.
    // It has no pointer handlers, so the notifications climb to the probe on its parent.
    Node& label = button.CreateChild("Label");
    label.SetSizeDelta({200, 100});
    label.AddComponent<Image>(); // a graphic that is hit but handles nothing
    Tap({0, 0});
    EXPECT_EQ(log, (Log{"Button:enter", "Button:down", "Button:up", "Button:click", "Button:exit"}));
}

TEST_F(Events, HitTestingFindsTheTopmostGraphicThatTakesHits) {
    Node& back = Box(scene.Root(), "Back", {400, 400});
    Node& front = Box(scene.Root(), "Front", {100, 100});
    Node& child = Box(back, "Child", {50, 50}, {150, 0});
    // Front covers -50 to 50 and is a later sibling than Back, so it wins at the centre. Child
    // covers 125 to 175 across and lies over its parent Back. {100, 150} is inside Back only, and
    // {300, 0} is outside all three.
    EXPECT_EQ(HitAt({0, 0}), &front);
    EXPECT_EQ(HitAt({150, 0}), &child);
    EXPECT_EQ(HitAt({100, 150}), &back);
    EXPECT_EQ(HitAt({300, 0}), nullptr);

    front.GetComponent<Image>()->SetRaycastTarget(false);
    EXPECT_EQ(HitAt({0, 0}), &back);
    // Hits are turned back on before the image is disabled, so the next check depends on the
    // disabled state alone.
    front.GetComponent<Image>()->SetRaycastTarget(true);
    front.GetComponent<Image>()->SetEnabled(false);
    EXPECT_EQ(HitAt({0, 0}), &back);
    child.SetActive(false);
    EXPECT_EQ(HitAt({150, 0}), &back);
    // Destroy takes effect for hit testing straight away, without waiting for ReleaseDestroyed.
    back.Destroy();
    EXPECT_EQ(HitAt({100, 150}), nullptr);
}

TEST_F(Events, FullyTransparentGraphicsStillTakeHits) {
    Node& slider = Box(scene.Root(), "Slider", {200, 50});
    // Hits depend on the rectangle and not on the alpha, so an invisible image can serve as a
    // touch area. The slider fixture below depends on this.
    slider.GetComponent<Image>()->SetColor({0, 0, 0, 0});
    EXPECT_EQ(HitAt({0, 0}), &slider);
}

TEST_F(Events, FadersThatDoNotBlockInputLetPointersThrough) {
    Node& board = Box(scene.Root(), "Board", {400, 400});
    Node& overlay = Box(scene.Root(), "Overlay", {400, 400});
    auto& fader = overlay.AddComponent<GroupFader>();
    Box(overlay, "Spark", {50, 50});
    EXPECT_EQ(HitAt({0, 0})->Name(), "Spark");
    // The setting covers the fader's own node and its descendants. At the centre both Spark and
    // Overlay must be passed over to reach Board; {100, 100} lies outside the 50 by 50 Spark, so
    // it checks Overlay's own image.
    fader.SetBlocksInput(false);
    EXPECT_EQ(HitAt({0, 0}), &board);
    EXPECT_EQ(HitAt({100, 100}), &board);
}

TEST_F(Events, ClipsRestrictHitsOnDescendants) {
    Node& box = Box(scene.Root(), "Box", {100, 100});
    // The box's own image stops taking hits, yet its clip still limits the children.
    box.GetComponent<Image>()->SetRaycastTarget(false);
    box.AddComponent<Clip>();
    Node& wide = Box(box, "Wide", {400, 50});
    EXPECT_EQ(HitAt({0, 0}), &wide);
    // Wide reaches 200 to the right, but the clip ends at 50, so a point at 150 is inside the
    // child's rectangle and still misses.
    EXPECT_EQ(HitAt({150, 0}), nullptr);
}

TEST_F(Events, ScaledAndRotatedNodesAreHitWhereTheyAreDrawn) {
    Node& bar = Box(scene.Root(), "Bar", {100, 10});
    // With the pivot at the middle of the left edge, the bar starts at the canvas centre. Turned
    // by 90 degrees it points up and covers -5 to 5 across and 0 to 100 upwards, so {0, 50} hits
    // and {50, 0} misses.
    bar.SetPivot({0, 0.5f});
    bar.SetLocalRotation(90);
    EXPECT_EQ(HitAt({0, 50}), &bar);
    EXPECT_EQ(HitAt({50, 0}), nullptr);
    // Half the length leaves 0 to 50 upwards, so 70 is now past the end.
    bar.SetLocalScale({0.5f, 1, 1});
    EXPECT_EQ(HitAt({0, 70}), nullptr);
    // A zero scale leaves no area and a transform that cannot be inverted; the hit test must
    // report a miss even right at the pivot.
    bar.SetLocalScale({0, 1, 1});
    EXPECT_EQ(HitAt({0, 0}), nullptr);
}

TEST_F(Events, ButtonsRunListenersInOrderOnlyWhenInteractable) {
    Node& node = Box(scene.Root(), "Btn_Два игрока", {200, 80});
    auto& button = node.AddComponent<Button>();
    std::vector<int> order;
    button.OnClick().Add([&] { order.push_back(1); });
    button.OnClick().Add([&] { order.push_back(2); });
    Tap({0, 0});
    EXPECT_EQ(order, (std::vector<int>{1, 2}));

    button.SetInteractable(false);
    Tap({0, 0});
    // The button is made interactable again so that the fader alone blocks the next tap.
    button.SetInteractable(true);
    auto& fader = node.AddComponent<GroupFader>();
    fader.SetInteractable(false);
    Tap({0, 0});
    // Neither blocked tap reached a listener, so the two entries from the first tap are still the
    // only ones. The last press below ends 300 above the button and adds none either.
    EXPECT_EQ(order.size(), 2u);
    fader.SetInteractable(true);
    Down({0, 0});
    Up({0, 300});
    EXPECT_EQ(order.size(), 2u);
}

TEST_F(Events, AListenerThatDestroysItsButtonIsSafe) {
    Node& node = Box(scene.Root(), "Plate", {200, 80});
    auto& button = node.AddComponent<Button>();
    int calls = 0;
    // The node goes away while its own click list is still being run. The second listener must
    // still get its call in the same tap, which is why one call is expected.
    button.OnClick().Add([&] { node.Destroy(); });
    button.OnClick().Add([&] { ++calls; });
    Tap({0, 0});
    EXPECT_EQ(calls, 1);
    // Treat node and button as dangling references from here on. The tap that follows lands where
    // the button was and must find nothing.
    scene.ReleaseDestroyed();
    Tap({0, 0});
    EXPECT_EQ(calls, 1);
}

TEST_F(Events, TwoFingersPressTwoButtonsAtOnce) {
    int left = 0, right = 0;
    Box(scene.Root(), "L", {100, 100}, {-150, 0}).AddComponent<Button>().OnClick().Add([&] { ++left; });
    Box(scene.Root(), "R", {100, 100}, {150, 0}).AddComponent<Button>().OnClick().Add([&] { ++right; });
    // Presses are tracked by pointer id. The fingers lift in the opposite order from how they
    // landed, so each release has to find its own button: L covers -200 to -100 and R covers 100
    // to 200.
    Down({-150, 0}, 1);
    Down({150, 0}, 2);
    EXPECT_EQ(events.TouchCount(), 2);
    Up({150, 0}, 2);
    Up({-150, 0}, 1);
    EXPECT_EQ(left, 1);
    EXPECT_EQ(right, 1);
    EXPECT_EQ(events.TouchCount(), 0);
}

// One button whose image is its target graphic, and a way to run tint frames.
class Tints : public Events {
protected:
    // The tint is driven on the target graphic, and it is read back through StateTint, apart from
    // the image's own colour.
    Tints() {
        Node& node = Box(scene.Root(), "Btn", {200, 80});
        image = node.GetComponent<Image>();
        button = &node.AddComponent<Button>();
        button->SetTargetGraphic(image);
    }
    // Four frames of the default 0.025 s make up 0.1 s, the length of a full cross-fade, so
    // Frames(4) lets any fade finish.
    void Frames(int n, float dt = 0.025f) {
        for (int i = 0; i < n; ++i) {
            events.Update(dt);
        }
    }
    static void ExpectColor(Color actual, Color expected) {
        // Green and blue are not compared, because the colours used here are greys whose three
        // channels are equal.
        EXPECT_NEAR(actual.r, expected.r, 1e-4f);
        EXPECT_NEAR(actual.a, expected.a, 1e-4f);
    }
    Image* image;
    Button* button;
};

TEST_F(Tints, CrossFadeToEachStateOverATenthOfASecond) {
    Frames(1);
    ExpectColor(image->StateTint(), Color::White());
    Down({0, 0});
    Frames(2); // 0.05 s: half way from white to the pressed grey
    ExpectColor(image->StateTint(), Color::Lerp(Color::White(), {0.78f, 0.78f, 0.78f, 1}, 0.5f));
    Frames(2);
    ExpectColor(image->StateTint(), {0.78f, 0.78f, 0.78f, 1});
    Up({0, 0});
    Frames(4);
    // Released by a touch: the button is now the selected control.
    EXPECT_EQ(events.Selected(), button);
    ExpectColor(image->StateTint(), {0.96f, 0.96f, 0.96f, 1});
    // The finger is gone, so there is no hover to fall back on, and without the selection the
    // button returns to its normal white.
    events.ClearSelection();
    Frames(4);
    ExpectColor(image->StateTint(), Color::White());
    button->SetInteractable(false);
    Frames(4);
    // The disabled tint has the same grey as the pressed one; only the alpha of 0.5 tells them
    // apart.
    ExpectColor(image->StateTint(), {0.78f, 0.78f, 0.78f, 0.5f});
}

TEST_F(Tints, MouseHoverHighlightsAndTheLastClickedStaysSelected) {
    Node& other = Box(scene.Root(), "Other", {100, 100}, {0, 300});
    auto& otherButton = other.AddComponent<Button>();
    // Pointer 0 hovers without a press, which a touch cannot do.
    Move({0, 0}, 0);
    Frames(4);
    EXPECT_EQ(button->CurrentState(), Selectable::State::Highlighted);
    Tap({0, 0}, 0);
    // This point is outside both buttons: Btn ends 40 above the centre and Other covers 250 to
    // 350. With the hover gone, the selection made by the tap shows through.
    Move({0, 500}, 0);
    Frames(4);
    EXPECT_EQ(button->CurrentState(), Selectable::State::Selected);
    Tap({300, -300}, 0); // empty space keeps the selection
    EXPECT_EQ(events.Selected(), button);
    // Selecting another control takes the selection away from the first one, which then drops to
    // Normal because the mouse is no longer over it.
    Tap({0, 300}, 0);
    EXPECT_EQ(events.Selected(), &otherButton);
    EXPECT_EQ(button->CurrentState(), Selectable::State::Normal);
}

// The button moves away from under a mouse that stays where it is (a layout change): the
// next update sees it and the hover goes.
TEST_F(Tints, AHoverEndsWhenTheButtonMovesAwayFromAStillMouse) {
    Move({0, 0}, 0);
    Frames(1);
    EXPECT_EQ(button->CurrentState(), Selectable::State::Highlighted);
    // The 80-high button now covers 360 to 440 above the centre. No pointer event follows, so
    // Update has to test the last known mouse position again.
    button->GetNode().SetAnchoredPosition({0, 400});
    Frames(1);
    EXPECT_EQ(button->CurrentState(), Selectable::State::Normal);
    // And back under it.
    button->GetNode().SetAnchoredPosition({0, 0});
    Frames(1);
    EXPECT_EQ(button->CurrentState(), Selectable::State::Highlighted);
}

TEST_F(Tints, NoTransitionLeavesTheGraphicUntinted) {
    button->SetTransition(Selectable::Transition::None);
    // With a colour transition this press would reach the pressed grey after the four frames
    // below.
    Down({0, 0});
    Frames(4);
    ExpectColor(image->StateTint(), Color::White());
}

// The kit's slider: a 392-wide row part with a handle area 15 in from each end.
class SliderTest : public Events {
protected:
    SliderTest() {
        Node& row = scene.Root().CreateChild("Row");
        // The row is centred on the canvas, so it runs from -196 to 196 across. The slider node
        // stretches over all of it.
        row.SetSizeDelta({392, 72});
        Node& sliderNode = row.CreateChild("Slider");
        sliderNode.SetAnchors({0, 0}, {1, 1});
        sliderNode.SetSizeDelta({0, 0});
        // The transparent image takes the presses for the whole row, so a press beside the handle
        // also reaches the slider.
        sliderNode.AddComponent<Image>().SetColor({0, 0, 0, 0});
        slider = &sliderNode.AddComponent<Slider>();
        Node& fillArea = sliderNode.CreateChild("FillArea");
        fillArea.SetAnchors({0, 0.5f}, {1, 0.5f});
        fillArea.SetSizeDelta({-20, 12});
        fill = &fillArea.CreateChild("Fill");
        fill->SetAnchors({0, 0}, {1, 1});
        fill->SetSizeDelta({0, 0});
        Node& handleArea = sliderNode.CreateChild("HandleArea");
        handleArea.SetAnchors({0, 0}, {1, 1});
        // The insets leave 392 - 30 = 362 units, from -181 to 181. This is the span that maps to
        // values 0 to 1.
        handleArea.SetOffsetMin({15, 0});
        handleArea.SetOffsetMax({-15, 0});
        handle = &handleArea.CreateChild("Handle");
        // The slider places the handle by moving both horizontal anchors to the value; the size of
        // 32 stays fixed. For the fill it moves only the right anchor, so the fill stretches from
        // the left edge.
        handle->SetAnchors({0, 0.5f}, {0, 0.5f});
        handle->SetSizeDelta({32, 0});
        slider->SetFillRect(fill);
        slider->SetHandleRect(handle);
        // The listener is added after the rectangles are set, so values holds only changes made
        // from this point on.
        slider->OnValueChanged().Add([this](float v) { values.push_back(v); });
    }
    // These pointers refer to objects in the scene's tree and own nothing.
    Slider* slider;
    Node* fill;
    Node* handle;
    std::vector<float> values;
};

TEST_F(SliderTest, PressAndDragSetTheValueAcrossTheHandleArea) {
    const float left = -196 + 15; // handle area's left edge, relative to the canvas centre
    // The press lands at -181 + 90.5 = -90.5, a quarter of the way along the area. The value jumps
    // there although the press is not on the handle.
    Down({left + 362 * 0.25f, 0});
    EXPECT_NEAR(slider->Value(), 0.25f, 1e-4f);
    EXPECT_NEAR(fill->AnchorMax().x, 0.25f, 1e-4f);
    EXPECT_NEAR(handle->AnchorMin().x, 0.25f, 1e-4f);
    EXPECT_NEAR(handle->AnchorMax().x, 0.25f, 1e-4f);
    EXPECT_EQ(fill->AnchorMin().x, 0.0f);
    // The pointer is 200 above the centre, far outside the 72-high row. A drag keeps going to the
    // slider that was pressed, and only the horizontal position counts.
    Move({left + 362 * 0.75f, 200});
    EXPECT_NEAR(slider->Value(), 0.75f, 1e-4f);
    Move({left - 100, 0});
    Move({left - 150, 0});
    Up({left - 150, 0});
    // Exact equality holds here because the value is clamped to the end of the range, not computed
    // from a position.
    EXPECT_EQ(slider->Value(), 0.0f);
    EXPECT_EQ(values.size(), 3u); // the second drag past the end changed nothing
}

TEST_F(SliderTest, CodeChangesNotifyOnlyWhenTheValueMoves) {
    // 1.7 is clamped to 1 and reported once. Setting 1 again changes nothing, so it adds no entry.
    slider->SetValue(1.7f);
    EXPECT_EQ(slider->Value(), 1.0f);
    slider->SetValue(1.0f);
    // The handle must follow even though listeners are not told; only the notification is left
    // out.
    slider->SetValueWithoutNotify(0.125f);
    EXPECT_EQ(values, (std::vector<float>{1.0f}));
    EXPECT_NEAR(handle->AnchorMin().x, 0.125f, 1e-6f);
}

// The lobby's code field: text and placeholder labels, a limit of four characters, and a
// second node to press elsewhere.
class FieldTest : public Events {
protected:
    FieldTest() {
        Node& input = Box(scene.Root(), "Input", {300, 64});
        field = &input.AddComponent<InputField>();
        Node& fillNode = input.CreateChild("Fill");
        text = &fillNode.CreateChild("txt").AddComponent<Label>();
        placeholder = &fillNode.CreateChild("ph").AddComponent<Label>();
        placeholder->SetText("Код друга");
        field->SetTextComponent(text);
        field->SetPlaceholder(placeholder);
        // The limit counts characters and not bytes, which matters for Cyrillic text with its two
        // bytes per letter in UTF-8.
        field->SetCharacterLimit(4);
        field->OnValueChanged().Add([this](const std::string& s) { changes.push_back(s); });
        field->OnEndEdit().Add([this](const std::string& s) { ended.push_back(s); });
        field->OnSubmit().Add([this](const std::string& s) { submitted.push_back(s); });
        Box(scene.Root(), "Elsewhere", {100, 100}, {0, 300});
    }
    InputField* field;
    Label* text;
    Label* placeholder;
    std::vector<std::string> changes;
    std::vector<std::string> ended;
    std::vector<std::string> submitted;
};

TEST_F(FieldTest, TypingNeedsFocusAndStopsAtTheCharacterLimitInCharacters) {
    // Nothing has focus yet, so this letter is dropped, and it does not show up in the change list
    // at the end either.
    Key(InputEvent::Kind::Text, "Q");
    EXPECT_EQ(field->Text(), "");
    Tap({0, 0});
    EXPECT_TRUE(field->IsFocused());
    // Focus alone does not hide the placeholder; the first character does.
    EXPECT_TRUE(placeholder->IsEnabled());
    Key(InputEvent::Kind::Text, "Ж");
    EXPECT_FALSE(placeholder->IsEnabled());
    Key(InputEvent::Kind::Text, "ЫК");
    // Three of the four places are taken, so just the first pasted letter fits. The field cuts the
    // text between whole characters.
    Key(InputEvent::Kind::Paste, "Э\nЮЯ");
    EXPECT_EQ(field->Text(), "ЖЫКЭ");
    EXPECT_EQ(text->Text(), "ЖЫКЭ");
    // Backspace removes a whole character, here two bytes, and not a single byte.
    Key(InputEvent::Kind::Backspace);
    EXPECT_EQ(field->Text(), "ЖЫК");
    // There is one entry per event that changed the text, whatever the number of characters:
    // typing two letters at once gives a single entry.
    EXPECT_EQ(changes, (std::vector<std::string>{"Ж", "ЖЫК", "ЖЫКЭ", "ЖЫК"}));
}

TEST_F(FieldTest, EnterOrAPressElsewhereEndsEditing) {
    Tap({0, 0});
    Key(InputEvent::Kind::Text, "ab");
    Key(InputEvent::Kind::Submit);
    EXPECT_FALSE(field->IsFocused());
    EXPECT_EQ(ended, (std::vector<std::string>{"ab"}));
    Key(InputEvent::Kind::Text, "c");
    EXPECT_EQ(field->Text(), "ab");

    Tap({0, 0});
    // The press elsewhere ends the second edit, and it is reported although the text did not
    // change while the field had focus.
    Tap({0, 300});
    EXPECT_FALSE(field->IsFocused());
    EXPECT_EQ(ended.size(), 2u);
    // Only Enter submits; an Enter with no field focused submits nothing.
    EXPECT_EQ(submitted, (std::vector<std::string>{"ab"}));
    Key(InputEvent::Kind::Submit);
    EXPECT_EQ(submitted.size(), 1u);
}

// Which keys reach the screen as commands: Back always (a field being edited stops first),
// Enter only while no field takes it, typing and Backspace never.
TEST_F(FieldTest, BackAndAnUntakenEnterCommandTheScreen) {
    std::vector<InputEvent::Kind> commands;
    events.OnKeyCommand().Add([&](InputEvent::Kind k) { commands.push_back(k); });
    struct Case {
        const char* name;
        bool editing;
        InputEvent::Kind key;
        bool commands;
        bool stillEditing;
    };
    // Back is passed on even while editing and also ends the edit. Enter while editing is used up
    // by the field, so no command is sent.
    const Case cases[] = {
        {"back while editing", true, InputEvent::Kind::Back, true, false},
        {"back elsewhere", false, InputEvent::Kind::Back, true, false},
        {"enter while editing", true, InputEvent::Kind::Submit, false, false},
        {"enter elsewhere", false, InputEvent::Kind::Submit, true, false},
        {"backspace while editing", true, InputEvent::Kind::Backspace, false, true},
        {"backspace elsewhere", false, InputEvent::Kind::Backspace, false, false},
        {"typing elsewhere", false, InputEvent::Kind::Text, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        commands.clear();
        if (c.editing) {
            Tap({0, 0});
        } else {
            // A press on the other box takes focus away, so a row does not depend on what the one
            // before it left behind.
            Tap({0, 300});
        }
        // The same text goes along with all the keys, but it matters only in the typing row.
        Key(c.key, "x");
        EXPECT_EQ(commands,
                  c.commands ? std::vector<InputEvent::Kind>{c.key} : std::vector<InputEvent::Kind>{});
        EXPECT_EQ(field->IsFocused(), c.stillEditing);
    }
}

TEST_F(FieldTest, CodeChangesNotifyAndAListenerMayRewriteTheText) {
    // The fixture's recorder was added first, so it logs "ab" before this listener replaces it.
    // The inner SetText notifies again with "AB", which no longer matches the condition, so the
    // nesting ends there.
    field->OnValueChanged().Add([this](const std::string& s) {
        if (s == "ab") {
            field->SetText("AB");
        }
    });
    field->SetText("ab");
    EXPECT_EQ(field->Text(), "AB");
    EXPECT_EQ(changes, (std::vector<std::string>{"ab", "AB"}));
    // Text set from code is cut to the limit as well, six characters to four.
    field->SetText("ЖЖЖЖЖЖ");
    EXPECT_EQ(field->Text(), "ЖЖЖЖ");
    field->SetText("");
    EXPECT_TRUE(placeholder->IsEnabled());
}

TEST_F(Events, PollingSeesThisFramesKeysButtonAndTouches) {
    Key(InputEvent::Kind::KeyDown);
    Down({0, 0}, 0);
    // Pointer 3 is a touch and pointer 0 is not, so the count is one although two pointers are
    // down.
    Down({0, 0}, 3);
    EXPECT_TRUE(events.AnyKeyDown());
    EXPECT_TRUE(events.PrimaryButtonDown());
    EXPECT_EQ(events.TouchCount(), 1);
    // The key and button answers cover only presses made since the frame began, so they clear even
    // though neither was released. The touch count reflects fingers still down, so it stays.
    events.BeginFrame();
    EXPECT_FALSE(events.AnyKeyDown());
    EXPECT_FALSE(events.PrimaryButtonDown());
    EXPECT_EQ(events.TouchCount(), 1);
}

} // namespace
} // namespace Zarvek::Platform
