// The application: its forms, the message loop handed to the system as a
// step, the idle clients, error reports, and the title rule.
#include <mapgame/controls/SysUtils.h>
#include <mapgame/platform/Forms.h>

#include "ReleasedControls.h"
#include "window/FormAccess.h"
#include "os/Os.h"
#include "window/ErrorBox.h"
#include "window/SdlEvents.h"
#include "Video.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <typeinfo>
#include <utility>
#include <vector>

namespace mapgame {

TApplication* Application = nullptr;

std::string ApplicationTitleFromPath(const std::string& Path) {
    std::string Name = os::FileName(Path);
    Name = Name.substr(0, Name.find('.'));
    for (std::size_t I = 1; I < Name.size(); ++I)
        Name[I] = static_cast<char>(std::tolower(static_cast<unsigned char>(Name[I])));
    return Name;
}

std::string MessageForDisplay(const std::string& Message) {
    if (!Message.empty() && static_cast<unsigned char>(Message.back()) > '.') return Message + ".";
    return Message;
}

void ReportFatalError(const TApplication& App, const std::exception& E) {
    LogLine(App.GetTitle() + ": " + MessageForDisplay(E.what()));
}

TApplication::TApplication()
    : TComponent(nullptr), FTitle(ApplicationTitleFromPath(os::StartName())) {
    Application = this;
    RouteSdlLog();
}

TApplication::~TApplication() {
    DestroyReleasedControls();
    // The forms stop drawing (as a close does) while all of them still
    // exist, so that an OnFinalize handler may destroy its control or form.
    for (TForm* F : std::vector<TForm*>(FForms)) {
        if (std::find(FForms.begin(), FForms.end(), F) == FForms.end()) continue;
        try {
            F->Close();
        } catch (const std::exception& E) {
            ReportFatalError(*this, E);
        } catch (...) {
            ReportFatalError(*this, Exception("Unknown error"));
        }
    }
    DestroyReleasedControls();
    DestroyComponents();
    DestroyReleasedControls();
    if (Application == this) Application = nullptr;
}

void TApplication::Initialize() {
    FActive = true;
}

void TApplication::SetArguments(int ArgC, const char* const* ArgV) {
    FArguments.clear();
    if (!ArgV) return;
    for (int I = 0; I < ArgC; ++I)
        FArguments.emplace_back(ArgV[I] ? ArgV[I] : "");
}

namespace {

// An error that ends the program: on standard error, and, started from a
// desktop where nothing else would tell, in the error box too (or to the
// program's OnException).
void ReportEndingError(TApplication& App, const std::exception& E) {
    ReportFatalError(App, E);
    std::string Message = MessageForDisplay(E.what());
    if (App.OnException) {
        App.OnException(App.GetTitle(), Message);
        return;
    }
    if (auto* Error = dynamic_cast<const Exception*>(&E); Error && !Error->Detail().empty())
        Message += "\n\n" + Error->Detail();
    ShowStartErrorBox(App.GetTitle(), Message);
}

} // namespace

int RunProgram(TApplication& App, const std::function<void()>& MakeMainForm) {
    try {
        App.Initialize();
        MakeMainForm();
        App.Run();
    } catch (const std::exception& E) {
        ReportEndingError(App, E);
        return 1;
    } catch (...) {
        ReportEndingError(App, Exception("Unknown error"));
        return 1;
    }
    return 0;
}

bool TApplication::ClaimMainForm() {
    if (FMainForm || FMainClaimed) return false;
    FMainClaimed = true;
    return true;
}

void TApplication::AddForm(TForm* Form, bool Main) {
    FForms.push_back(Form);
    if (Main) {
        FMainForm = Form;
        FMainClaimed = false;
    }
    try {
        Form->DoCreate();
    } catch (...) {
        HandleException();
    }
}

void TApplication::RemoveForm(TForm* Form) {
    FForms.erase(std::remove(FForms.begin(), FForms.end(), Form), FForms.end());
    if (FMainForm == Form) {
        // Destroying the main form ends the loop, as closing it does.
        FMainForm = nullptr;
        Terminate();
    }
}

TForm* TApplication::FindForm(uint32_t WindowID) const {
    for (TForm* F : FForms)
        if (F->WindowCreated() && F->GetWindowID() == WindowID) return F;
    return nullptr;
}

namespace {

// Waits for the next event as long as the idle step allows (Wait
// milliseconds, -1: as long as it takes). With no window system running no
// event can come: it sleeps instead, 10 ms when the wait has no limit.
void WaitForEvent(int32_t Wait) {
    if (!SDL_WasInit(SDL_INIT_VIDEO))
        SDL_Delay(static_cast<Uint32>(Wait < 0 ? 10 : Wait));
    else if (Wait < 0)
        SDL_WaitEvent(nullptr);
    else
        SDL_WaitEventTimeout(nullptr, Wait);
}

} // namespace

void TApplication::Run() {
    if (!FMainForm) return;
    TForm* Main = FMainForm;
    TDestroyWatch MainWatch(Main);
    try {
        Main->Show();
    } catch (...) {
        // A main form without its window cannot run: nothing would ever
        // end the loop.
        if (!MainWatch.Destroyed() && !Main->WindowCreated()) throw;
        HandleException();
    }
    // The system's loop runs one pass after another: the waiting events,
    // then the idle step once (an error in either is reported, and the pass
    // goes on), then, on the desktop, the wait for the next event.
    os::RunLoop([this](bool Block) {
        os::TLoopPass Pass;
        bool Idled = false;
        while (!Idled && !FTerminated) {
            if (os::TerminationRequested()) {
                EndOnTerminationRequest();
                break;
            }
            try {
                // A batch of queued repaints ends the pass's events: what
                // those paints asked for waits for the next pass.
                if (!ProcessMessage() || std::exchange(FQueuedRepaintsPainted, false)) {
                    Idled = true;
                    Pass.Wait = Idle();
                    if (Block && !FTerminated && Pass.Wait != 0) WaitForEvent(Pass.Wait);
                }
            } catch (...) {
                HandleException();
            }
        }
        Pass.Running = !FTerminated;
        return Pass;
    });
}

void TApplication::EndOnTerminationRequest() {
    // As the quit event would; no box comes now, and the loop ends even
    // when closing raises.
    if (FMainForm && !FTerminated) {
        try {
            FMainForm->Close();
        } catch (...) {
            HandleException();
        }
    }
    Terminate();
}

void TApplication::HandleMessage() {
    if (os::TerminationRequested()) {
        EndOnTerminationRequest();
        return;
    }
    try {
        if (ProcessMessage() && !std::exchange(FQueuedRepaintsPainted, false)) return;
        int32_t Wait = Idle();
        if (FTerminated || Wait == 0) return;
        WaitForEvent(Wait);
    } catch (...) {
        HandleException();
    }
}

bool TApplication::ProcessMessage() {
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return false;
    SDL_Event Event;
    if (!SDL_PollEvent(&Event)) {
        // SDL ends a round of polling before the events pushed during it; a
        // repaint queued meanwhile is waiting all the same.
        const bool Queued = std::any_of(FForms.begin(), FForms.end(),
                                        [](const TForm* F) { return F->FRepaintPosted; });
        if (!Queued || !SDL_PollEvent(&Event)) return false;
    }
    FSource = {nullptr, EventKind(Event), EventWindowID(Event)};
    // Controls released by the event's handlers go once it is handled,
    // whatever it raised.
    struct TAfterEvent {
        ~TAfterEvent() { DestroyReleasedControls(); }
    } AfterEvent;
    DispatchEvent(*this, Event);
    EndStreak(FSource);
    FSource = {};
    return true;
}

void TApplication::NotifySurfacesLost() {
    for (TForm* F : std::vector<TForm*>(FForms))
        priv::TFormAccess::NotifySurfacesLost(*F);
}

void TApplication::UpdateActive() {
    SetActive(std::any_of(FForms.begin(), FForms.end(), [](TForm* F) { return F->Focused(); }));
}

bool TApplication::IdleClientRegistered(const TIdleClient* Client) const {
    return std::find(FIdleClients.begin(), FIdleClients.end(), Client) != FIdleClients.end();
}

int32_t TApplication::Idle() {
    int32_t Wait = -1;
    for (TIdleClient* Client : std::vector<TIdleClient*>(FIdleClients)) {
        if (!IdleClientRegistered(Client)) continue; // removed by an earlier one
        FSource = {Client, 0, 0};
        int32_t W = Client->ApplicationIdle();
        if (W == 0) EndStreak(FSource);
        FSource = {};
        if (W >= 0 && (Wait < 0 || W < Wait)) Wait = W;
    }
    DestroyReleasedControls();
    return Wait;
}

void TApplication::SetActive(bool Value) {
    if (Value == FActive) return;
    FActive = Value;
    for (TIdleClient* Client : std::vector<TIdleClient*>(FIdleClients))
        if (IdleClientRegistered(Client)) Client->ApplicationActivated(Value);
}

void TApplication::AddIdleClient(TIdleClient* Client) {
    FIdleClients.push_back(Client);
}

void TApplication::RemoveIdleClient(TIdleClient* Client) {
    EndStreak({Client, 0, 0});
    FIdleClients.erase(std::remove(FIdleClients.begin(), FIdleClients.end(), Client),
                       FIdleClients.end());
}

void TApplication::HandleException(const std::exception& E) {
    for (TForm* F : FForms)
        F->ReleaseCapture();
    const TErrorSource Source = FSource;
    FSource = {};
    // The user has seen this one already and its cause is still there.
    if (auto* Error = dynamic_cast<const Exception*>(&E); Error && Error->Repeated()) return;
    if (FReportStreaksOnce && !(Source == TErrorSource{})) {
        std::string Error = std::string(typeid(E).name()) + '\n' + E.what();
        auto It = std::find_if(FStreaks.begin(), FStreaks.end(),
                               [&Source](const TStreak& S) { return S.Source == Source; });
        if (It == FStreaks.end()) {
            FStreaks.push_back({Source, std::move(Error)});
        } else {
            if (It->Error == Error) return; // raised again by the same source
            It->Error = std::move(Error);
        }
    }
    ShowException(E);
}

void TApplication::EndStreak(const TErrorSource& Source) {
    FStreaks.erase(std::remove_if(FStreaks.begin(), FStreaks.end(),
                                  [&Source](const TStreak& S) { return S.Source == Source; }),
                   FStreaks.end());
}

void TApplication::HandleException() {
    try {
        throw;
    } catch (const std::exception& E) {
        HandleException(E);
    } catch (...) {
        HandleException(Exception("Unknown error"));
    }
}

void TApplication::ShowException(const std::exception& E) {
    std::string Message = MessageForDisplay(E.what());
    if (OnException) {
        OnException(FTitle, Message);
        return;
    }
    // The system's reason, where the error has one, goes under the message.
    if (auto* Error = dynamic_cast<const Exception*>(&E); Error && !Error->Detail().empty())
        Message += "\n\n" + Error->Detail();
    TWindowHandle Parent = FMainForm ? FMainForm->GetHandle() : nullptr;
    ShowErrorBox(FTitle, Message, Parent);
}

} // namespace mapgame
