/*
 * Builds the shipped application and main form. Reports are diverted into Reports, and the input
 * component's key and focus reads are answered from HeldKeys and Focused. Construction comes
 * before Show, and the destructor tears down the form and then the application.
 */
#include "MainFormRig.h"

#include "window/InputAccess.h"

namespace mapgame {

TMainFormRig::TMainFormRig() {
    App = std::make_unique<TApplication>();
    // Set before Initialize and CreateForm, so any report raised while building still lands in
    // Reports.
    App->OnException = [this](const std::string& Caption, const std::string& Message) {
        Reports.push_back({Caption, Message});
    };
    App->Initialize();
    Form = App->CreateForm<TForm1>();
    priv::TInputAccess::SetKeySource(*Form->DXInput1, [this](int32_t Scancode) {
        // Each key read is counted, so tests can tell whether the input polled the keyboard at
        // all.
        ++KeyReads;
        return HeldKeys.count(Scancode) != 0;
    });
    Form->DXInput1->SetFocusSource([this] { return Focused; });
}

TMainFormRig::~TMainFormRig() {
    delete Form;
    Form = nullptr;
    App.reset();
}

void TMainFormRig::Show() {
    Form->Show();
    HandleWaitingEvents();
}

void TMainFormRig::HandleWaitingEvents() {
    while (App->ProcessMessage()) {
    }
}

void TMainFormRig::SetWaitVBlank(bool Wait) {
    // Read, change one flag, write back, so the other drawing options stay as they were.
    TDXDrawOptions Options = Form->MapGame1->GetOptions();
    if (Wait)
        Options.Include(doWaitVBlank);
    else
        Options.Exclude(doWaitVBlank);
    Form->MapGame1->SetOptions(Options);
}

void TMainFormRig::FillMapWithPattern() {
    TMapGame& Map = *Form->MapGame1;
    for (int32_t LY = 0; LY < Map.GetMapHeight(); ++LY)
        for (int32_t LX = 0; LX < Map.GetMapWidth(); ++LX)
            Map.SetItem(LX, LY, (LX * 3 + LY) % 4);
}

} // namespace mapgame
