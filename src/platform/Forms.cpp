#include <mapgame/Forms.h>

#include "Faults.h"
#include "NativeWindow.h"
#include <mapgame/SysUtils.h>

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace mapgame {

TApplication* Application = nullptr;

namespace {
void DispatchEvent(TApplication& App, const SDL_Event& Event);
}

bool StartVideo() {
    return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
}

void StopVideo() {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// --- TForm -----------------------------------------------------------------

TForm::TForm(TComponent* AOwner) : TWinControl(AOwner) {}

TForm::~TForm() {
    // The controls stop their drawing while the window still exists.
    DestroyComponents();
    if (FCaptureControl) SDL_CaptureMouse(SDL_FALSE);
    if (FWindow) SDL_DestroyWindow(NativeWindow(FWindow));
    if (FVideoStarted) StopVideo();
    if (Application) Application->RemoveForm(this);
}

void TForm::SetCaption(std::string Value) {
    FCaption = std::move(Value);
    if (FWindow) SDL_SetWindowTitle(NativeWindow(FWindow), FCaption.c_str());
}

void TForm::SetSizeable(bool Value) {
    FSizeable = Value;
    if (FWindow) SDL_SetWindowResizable(NativeWindow(FWindow), Value ? SDL_TRUE : SDL_FALSE);
}

void TForm::HandleNeeded() {
    if (FWindow) return;
    if (!FVideoStarted) {
        // A press that gives the window the focus still reaches the control
        // under the pointer (SDL would drop one that comes with the focus).
        SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
        if (!StartVideo()) throw Exception(Format("Cannot create window: %s", SDL_GetError()));
        // With no display SDL falls back to drivers that show nothing; a
        // window no one can see is only made when asked for by name.
        const char* Driver = SDL_GetCurrentVideoDriver();
        const char* Asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
        if ((!Asked || !*Asked) && Driver &&
            (std::strcmp(Driver, "offscreen") == 0 || std::strcmp(Driver, "dummy") == 0)) {
            StopVideo();
            throw Exception("Cannot create window: no display");
        }
        FVideoStarted = true;
    }
    Uint32 Flags = SDL_WINDOW_HIDDEN | (FSizeable ? SDL_WINDOW_RESIZABLE : 0);
    // Made ready for OpenGL where the system has it, so that a renderer
    // started on the window later need not replace it with another one.
    FWindow = SDL_CreateWindow(FCaption.c_str(), GetLeft(), GetTop(), std::max(GetWidth(), 1),
                               std::max(GetHeight(), 1), Flags | SDL_WINDOW_OPENGL);
    if (!FWindow)
        FWindow = SDL_CreateWindow(FCaption.c_str(), GetLeft(), GetTop(), std::max(GetWidth(), 1),
                                   std::max(GetHeight(), 1), Flags);
    if (!FWindow) throw Exception(Format("Cannot create window: %s", SDL_GetError()));
    FWindowID = SDL_GetWindowID(NativeWindow(FWindow));
}

void TForm::Show() {
    HandleNeeded();
    SDL_ShowWindow(NativeWindow(FWindow));
    FVisible = true;
    // The window system may have given the window another size than asked.
    int W = 0, H = 0;
    SDL_GetWindowSize(NativeWindow(FWindow), &W, &H);
    SetBounds(GetLeft(), GetTop(), W, H);
    SetHandleAllocated(true);
    AlignControls();
    if (OnShow) OnShow(this);
    if (!FShownOnce) {
        FShownOnce = true;
        NotifyControls(TFormNotice::FirstShown);
    }
}

void TForm::Close() {
    NotifyControls(TFormNotice::CloseRequest);
    if (FWindow) SDL_HideWindow(NativeWindow(FWindow));
    FVisible = false;
    SetHandleAllocated(false);
    if (Application && Application->GetMainForm() == this) Application->Terminate();
}

void TForm::DoCreate() {
    if (OnCreate) OnCreate(this);
}

void TForm::Resize() {
    if (FWindow) {
        int W = 0, H = 0;
        SDL_GetWindowSize(NativeWindow(FWindow), &W, &H);
        if (W != GetWidth() || H != GetHeight())
            SDL_SetWindowSize(NativeWindow(FWindow), std::max(GetWidth(), 1),
                              std::max(GetHeight(), 1));
    }
    TWinControl::Resize();
}

void TForm::ReleaseCapture() {
    if (!FCaptureControl) return;
    FCaptureControl = nullptr;
    SDL_CaptureMouse(SDL_FALSE);
}

void TForm::WindowResized(int32_t ClientWidth, int32_t ClientHeight) {
    TControl::SetBounds(GetLeft(), GetTop(), ClientWidth, ClientHeight);
}

void TForm::WindowExposed() {
    NotifyControls(TFormNotice::Exposed);
    PaintControls();
}

namespace {

// The control's top-left corner in its form's client area.
void FormOrigin(const TControl* C, int32_t& X, int32_t& Y) {
    X = 0;
    Y = 0;
    for (; C && !dynamic_cast<const TForm*>(C); C = C->GetParent()) {
        X += C->GetLeft();
        Y += C->GetTop();
    }
}

// Mouse positions reach controls as signed 16-bit values widened to 32 bits.
int32_t Narrow16(int32_t V) {
    return static_cast<int16_t>(static_cast<uint16_t>(V & 0xFFFF));
}

} // namespace

void TForm::WindowMouseButton(TMouseButton Button, bool Down, int32_t X, int32_t Y,
                              TShiftState Shift) {
    TControl* Target = FCaptureControl;
    if (!Target) {
        Target = this;
        // The deepest control under the pointer.
        for (TWinControl* Container = this; Container;) {
            int32_t OX, OY;
            FormOrigin(Container, OX, OY);
            TControl* Hit = Container->ControlAtPos(X - OX, Y - OY);
            if (!Hit) break;
            Target = Hit;
            Container = dynamic_cast<TWinControl*>(Hit);
        }
    }
    int32_t OX, OY;
    FormOrigin(Target, OX, OY);
    int32_t CX = Narrow16(X - OX), CY = Narrow16(Y - OY);
    if (Down) {
        if (Button == mbLeft && !FCaptureControl) {
            FCaptureControl = Target;
            SDL_CaptureMouse(SDL_TRUE);
        }
        Target->MouseDown(Button, Shift, CX, CY);
    } else {
        if (Button == mbLeft) ReleaseCapture();
        Target->MouseUp(Button, Shift, CX, CY);
    }
}

void TForm::WindowMouseMove(int32_t X, int32_t Y, TShiftState Shift) {
    TControl* Target = FCaptureControl;
    if (!Target) Target = ControlAtPos(X, Y);
    if (!Target) Target = this;
    int32_t OX, OY;
    FormOrigin(Target, OX, OY);
    Target->MouseMove(Shift, Narrow16(X - OX), Narrow16(Y - OY));
}

namespace {

TShiftState ShiftState(Uint32 Buttons, bool Double) {
    TShiftState Shift;
    SDL_Keymod Mod = SDL_GetModState();
    if (Mod & KMOD_SHIFT) Shift.Include(ssShift);
    if (Mod & KMOD_ALT) Shift.Include(ssAlt);
    if (Mod & KMOD_CTRL) Shift.Include(ssCtrl);
    if (Buttons & SDL_BUTTON_LMASK) Shift.Include(ssLeft);
    if (Buttons & SDL_BUTTON_RMASK) Shift.Include(ssRight);
    if (Buttons & SDL_BUTTON_MMASK) Shift.Include(ssMiddle);
    if (Double) Shift.Include(ssDouble);
    return Shift;
}

// One SDL event aimed at a form's window.
void DispatchWindowEvent(TForm& Form, const SDL_Event& Event) {
    switch (Event.type) {
    case SDL_WINDOWEVENT:
        switch (Event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
            Form.Close();
            break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            Form.WindowResized(Event.window.data1, Event.window.data2);
            break;
        case SDL_WINDOWEVENT_EXPOSED:
            Form.WindowExposed();
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            Form.WindowFocusChanged(true);
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            Form.WindowFocusChanged(false);
            break;
        default:
            break;
        }
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        TMouseButton Button;
        switch (Event.button.button) {
        case SDL_BUTTON_LEFT:
            Button = mbLeft;
            break;
        case SDL_BUTTON_RIGHT:
            Button = mbRight;
            break;
        case SDL_BUTTON_MIDDLE:
            Button = mbMiddle;
            break;
        default:
            return;
        }
        Form.WindowMouseButton(
            Button, Event.type == SDL_MOUSEBUTTONDOWN, Event.button.x, Event.button.y,
            ShiftState(SDL_GetMouseState(nullptr, nullptr), Event.button.clicks == 2));
        break;
    }
    case SDL_MOUSEMOTION:
        Form.WindowMouseMove(Event.motion.x, Event.motion.y, ShiftState(Event.motion.state, false));
        break;
    default:
        break;
    }
}

} // namespace

// --- TApplication ----------------------------------------------------------

std::string ApplicationTitleFromPath(const std::string& Path) {
    std::string Name = std::filesystem::path(Path).filename().string();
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
    std::fprintf(stderr, "%s: %s\n", App.GetTitle().c_str(), MessageForDisplay(E.what()).c_str());
    std::fflush(stderr);
}

void ShowErrorBox(const std::string& Caption, const std::string& Message, TWindowHandle Parent) {
    if (!FaultActive(TFault::MessageBox) &&
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, Caption.c_str(), Message.c_str(),
                                 NativeWindow(Parent)) == 0)
        return;
    std::fprintf(stderr, "%s: %s\n", Caption.c_str(), Message.c_str());
    std::fflush(stderr);
}

namespace {
// The name the program was started by (its argv[0] as given, so a symbolic
// link keeps its own name); the executable's resolved path when the system
// does not tell that; empty when it tells neither.
std::string StartName() {
    std::ifstream CommandLine("/proc/self/cmdline", std::ios::binary);
    std::string First;
    if (CommandLine && std::getline(CommandLine, First, '\0') && !First.empty()) return First;
    std::error_code Error;
    auto Path = std::filesystem::read_symlink("/proc/self/exe", Error);
    return Error ? std::string() : Path.string();
}
} // namespace

TApplication::TApplication() : TComponent(nullptr), FTitle(ApplicationTitleFromPath(StartName())) {
    Application = this;
}

TApplication::~TApplication() {
    DestroyComponents();
    if (Application == this) Application = nullptr;
}

void TApplication::Initialize() {
    FActive = true;
}

void TApplication::AddForm(TForm* Form) {
    FForms.push_back(Form);
    if (!FMainForm) FMainForm = Form;
    try {
        Form->DoCreate();
    } catch (...) {
        HandleException();
    }
}

void TApplication::RemoveForm(TForm* Form) {
    FForms.erase(std::remove(FForms.begin(), FForms.end(), Form), FForms.end());
    if (FMainForm == Form) FMainForm = nullptr;
}

TForm* TApplication::FindForm(uint32_t WindowID) const {
    for (TForm* F : FForms)
        if (F->WindowCreated() && F->GetWindowID() == WindowID) return F;
    return nullptr;
}

void TApplication::Run() {
    if (!FMainForm) return;
    try {
        FMainForm->Show();
    } catch (...) {
        HandleException();
    }
    while (!FTerminated)
        HandleMessage();
}

void TApplication::HandleMessage() {
    try {
        if (ProcessMessage()) return;
        int32_t Wait = Idle();
        if (FTerminated || Wait == 0) return;
        if (Wait < 0)
            SDL_WaitEvent(nullptr);
        else
            SDL_WaitEventTimeout(nullptr, Wait);
    } catch (...) {
        HandleException();
    }
}

bool TApplication::ProcessMessage() {
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return false;
    SDL_Event Event;
    if (!SDL_PollEvent(&Event)) return false;
    DispatchEvent(*this, Event);
    return true;
}

void TApplication::NotifySurfacesLost() {
    for (TForm* F : std::vector<TForm*>(FForms))
        F->NotifySurfacesLost();
}

void TApplication::UpdateActive() {
    SetActive(std::any_of(FForms.begin(), FForms.end(), [](TForm* F) { return F->Focused(); }));
}

namespace {

void DispatchEvent(TApplication& App, const SDL_Event& Event) {
    switch (Event.type) {
    case SDL_QUIT:
        // SIGINT, SIGTERM or the last window closing: a close request.
        if (TForm* Main = App.GetMainForm())
            Main->Close();
        else
            App.Terminate();
        break;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
        App.NotifySurfacesLost();
        break;
    case SDL_WINDOWEVENT:
        if (TForm* F = App.FindForm(Event.window.windowID)) {
            DispatchWindowEvent(*F, Event);
            if (Event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) App.SetActive(true);
            if (Event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) App.UpdateActive();
        }
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (TForm* F = App.FindForm(Event.button.windowID)) DispatchWindowEvent(*F, Event);
        break;
    case SDL_MOUSEMOTION:
        if (TForm* F = App.FindForm(Event.motion.windowID)) DispatchWindowEvent(*F, Event);
        break;
    default:
        break;
    }
}

} // namespace

int32_t TApplication::Idle() {
    int32_t Wait = -1;
    for (TIdleClient* Client : std::vector<TIdleClient*>(FIdleClients)) {
        int32_t W = Client->ApplicationIdle();
        if (W >= 0 && (Wait < 0 || W < Wait)) Wait = W;
    }
    return Wait;
}

void TApplication::SetActive(bool Value) {
    if (Value == FActive) return;
    FActive = Value;
    for (TIdleClient* Client : std::vector<TIdleClient*>(FIdleClients))
        Client->ApplicationActivated(Value);
}

void TApplication::AddIdleClient(TIdleClient* Client) {
    FIdleClients.push_back(Client);
}

void TApplication::RemoveIdleClient(TIdleClient* Client) {
    FIdleClients.erase(std::remove(FIdleClients.begin(), FIdleClients.end(), Client),
                       FIdleClients.end());
}

void TApplication::HandleException(const std::exception& E) {
    for (TForm* F : FForms)
        F->ReleaseCapture();
    ShowException(E);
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
    TWindowHandle Parent = FMainForm ? FMainForm->GetHandle() : nullptr;
    ShowErrorBox(FTitle, Message, Parent);
}

} // namespace mapgame
