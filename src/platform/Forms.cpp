#include <mapgame/Forms.h>

#include "Faults.h"
#include "NativeWindow.h"
#include "RenderDevice.h"
#include <mapgame/SysUtils.h>

#include <SDL.h>

#ifdef _WIN32
#include "WindowsModule.h"
#else
#include <dirent.h>
#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/types.h>
#include <unistd.h>
#endif

#ifdef __EMSCRIPTEN__
#include "Browser.h"
#endif

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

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

TForm::TForm(TComponent* AOwner) : TWinControl(AOwner) {
    // The drawing controls on SDL's forms draw with SDL's renderer.
    SetDrawDeviceMaker(&MakeRenderDevice);
}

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
#ifdef __EMSCRIPTEN__
        // Keys reach the program only while its canvas has the focus.
        SDL_SetHint(SDL_HINT_EMSCRIPTEN_KEYBOARD_ELEMENT, "#canvas");
#endif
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
    // Drawing is two-dimensional: no depth buffer, which drivers would
    // otherwise make (and clear) at the window's full size.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    Uint32 Flags = SDL_WINDOW_HIDDEN | (FSizeable ? SDL_WINDOW_RESIZABLE : 0);
    // Made ready for OpenGL where the system has it, so that a renderer
    // started on the window later need not replace it with another one.
    // Not on Windows: its renderer is Direct3D, and a window made ready for
    // OpenGL is repainted there after every Direct3D present (seen under
    // Wine), each repaint asking for another present.
#ifdef _WIN32
    const Uint32 OpenGL = 0;
#else
    const Uint32 OpenGL = SDL_WINDOW_OPENGL;
#endif
    FWindow = SDL_CreateWindow(FCaption.c_str(), GetLeft(), GetTop(), std::max(GetWidth(), 1),
                               std::max(GetHeight(), 1), Flags | OpenGL);
    if (!FWindow)
        FWindow = SDL_CreateWindow(FCaption.c_str(), GetLeft(), GetTop(), std::max(GetWidth(), 1),
                                   std::max(GetHeight(), 1), Flags);
    if (!FWindow) throw Exception(Format("Cannot create window: %s", SDL_GetError()));
    FWindowID = SDL_GetWindowID(NativeWindow(FWindow));
#ifdef __EMSCRIPTEN__
    BrowserWatchFocus(FWindowID);
#endif
}

void TForm::Show() {
    HandleNeeded();
    SDL_ShowWindow(NativeWindow(FWindow));
#ifdef __EMSCRIPTEN__
    BrowserFocusCanvas();
#endif
    FVisible = true;
    // The window system may have given the window another size than asked.
    int W = 0, H = 0;
    SDL_GetWindowSize(NativeWindow(FWindow), &W, &H);
    SetBounds(GetLeft(), GetTop(), W, H);
    SetHandleAllocated(true);
    AlignControls();
    TDestroyWatch Watch(this);
    if (OnShow) OnShow(this);
    if (Watch.Destroyed()) return;
    if (!FShownOnce) {
        FShownOnce = true;
        NotifyControls(TFormNotice::FirstShown);
    }
}

void TForm::Close() {
    TDestroyWatch Watch(this);
    NotifyControls(TFormNotice::CloseRequest);
    if (Watch.Destroyed()) return;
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
    TDestroyWatch Watch(this);
    NotifyControls(TFormNotice::Exposed);
    if (!Watch.Destroyed()) PaintControls();
}

void TForm::ControlRemoved(TControl* Control) {
    for (TControl* C = FCaptureControl; C; C = C->GetParent())
        if (C == Control) {
            ReleaseCapture();
            return;
        }
}

namespace {

// The control's top-left corner in its form's client area, summed in 64
// bits.
void FormOrigin(const TControl* C, int64_t& X, int64_t& Y) {
    X = 0;
    Y = 0;
    for (; C && !dynamic_cast<const TForm*>(C); C = C->GetParent()) {
        X += C->GetLeft();
        Y += C->GetTop();
    }
}

// Mouse positions reach controls as signed 16-bit values widened to 32 bits.
int32_t Narrow16(int64_t V) {
    return static_cast<int16_t>(static_cast<uint16_t>(V & 0xFFFF));
}

// A point relative to a control, saturated to 32 bits.
int32_t Narrow32(int64_t V) {
    return static_cast<int32_t>(std::clamp<int64_t>(V, INT32_MIN, INT32_MAX));
}

} // namespace

void TForm::WindowMouseButton(TMouseButton Button, bool Down, int32_t X, int32_t Y,
                              TShiftState Shift) {
    TControl* Target = FCaptureControl;
    if (!Target) {
        Target = this;
        // The deepest control under the pointer.
        for (TWinControl* Container = this; Container;) {
            int64_t OX, OY;
            FormOrigin(Container, OX, OY);
            TControl* Hit = Container->ControlAtPos(Narrow32(X - OX), Narrow32(Y - OY));
            if (!Hit) break;
            Target = Hit;
            Container = dynamic_cast<TWinControl*>(Hit);
        }
    }
    int64_t OX, OY;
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
    int64_t OX, OY;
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
        // Moved, more or less of it may lie on a display: only what does
        // was drawn.
        case SDL_WINDOWEVENT_MOVED:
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
#ifdef _WIN32
    // Split here: std::filesystem there reads a narrow path in the ANSI code
    // page, and this one is UTF-8.
    std::string Name = Path.substr(Path.find_last_of("\\/:") + 1);
#else
    std::string Name = std::filesystem::path(Path).filename().string();
#endif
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

#ifndef __EMSCRIPTEN__ // in a page the box is the browser's alert, which blocks the page
namespace {

#ifndef _WIN32
// The processes whose parent is this one, from /proc.
std::vector<pid_t> ChildProcesses() {
    std::vector<pid_t> Children;
    const pid_t Self = getpid();
    DIR* Dir = opendir("/proc");
    if (!Dir) return Children;
    while (dirent* Entry = readdir(Dir)) {
        if (!std::isdigit(static_cast<unsigned char>(Entry->d_name[0]))) continue;
        char Path[300];
        std::snprintf(Path, sizeof Path, "/proc/%s/stat", Entry->d_name);
        FILE* Stat = std::fopen(Path, "r");
        if (!Stat) continue;
        char Line[512];
        const bool Read = std::fgets(Line, sizeof Line, Stat) != nullptr;
        std::fclose(Stat);
        // "pid (name) state ppid ...": the name may hold anything but the
        // last closing parenthesis.
        const char* Close = Read ? std::strrchr(Line, ')') : nullptr;
        char State = 0;
        long Parent = 0;
        if (Close && std::sscanf(Close + 1, " %c %ld", &State, &Parent) == 2 && Parent == Self)
            Children.push_back(static_cast<pid_t>(std::atol(Entry->d_name)));
    }
    closedir(Dir);
    return Children;
}

// A termination request (SIGINT, SIGTERM) that came while a box was up.
// The handlers that were there before (SDL's, which queue a quit event)
// still hear of it.
volatile std::sig_atomic_t GTerminationRequest = 0;
struct sigaction GPreviousInt {
}, GPreviousTerm{};

void NoteTerminationRequest(int Signal, siginfo_t* Info, void* Context) {
    GTerminationRequest = Signal;
    const struct sigaction& Previous = Signal == SIGINT ? GPreviousInt : GPreviousTerm;
    if (Previous.sa_flags & SA_SIGINFO) {
        if (Previous.sa_sigaction) Previous.sa_sigaction(Signal, Info, Context);
    } else if (Previous.sa_handler != SIG_DFL && Previous.sa_handler != SIG_IGN) {
        Previous.sa_handler(Signal);
    }
}

#endif

// The parent to centre a box on: the window, unless a box centred on it
// could lie off its display (a window larger than the display, or near its
// edge); then none, and the box is centred on the display.
SDL_Window* BoxParent(TWindowHandle Handle) {
    SDL_Window* Window = NativeWindow(Handle);
    if (!Window) return nullptr;
    int X = 0, Y = 0, W = 0, H = 0;
    SDL_GetWindowPosition(Window, &X, &Y);
    SDL_GetWindowSize(Window, &W, &H);
    SDL_Rect Display{};
    const int Index = SDL_GetWindowDisplayIndex(Window);
    if (Index < 0 || SDL_GetDisplayBounds(Index, &Display) != 0) return nullptr;
    // Room around the centre for a box up to 400 x 200 pixels.
    const int64_t CX = int64_t{X} + W / 2, CY = int64_t{Y} + H / 2;
    const bool Inside = X >= Display.x && Y >= Display.y &&
                        int64_t{X} + W <= int64_t{Display.x} + Display.w &&
                        int64_t{Y} + H <= int64_t{Display.y} + Display.h;
    const bool Room = CX - 200 >= Display.x && CX + 200 <= int64_t{Display.x} + Display.w &&
                      CY - 100 >= Display.y && CY + 100 <= int64_t{Display.y} + Display.h;
    return Inside && Room ? Window : nullptr;
}

#ifdef _WIN32
// Windows shows the box in this process, in a modal loop of its own: a close
// request to the box (as taskkill sends one) dismisses it, one to the window
// waits in the queue until the box is gone. False when no box could be
// shown.
bool ShowBoxUntilDismissedOrTerminated(const std::string& Caption, const std::string& Message,
                                       SDL_Window* Parent) {
    return SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, Caption.c_str(), Message.c_str(),
                                    Parent) == 0;
}
#else
// The thread showing a box, while it does, and the process it runs in. A
// process forked from that thread (SDL's box on X11) dies with this one,
// even when this one is killed outright.
std::atomic<bool> GBoxShowing{false};
pthread_t GBoxThread{};
pid_t GBoxParent = 0;

void BoxChildDiesWithParent() {
    if (!GBoxShowing || !pthread_equal(pthread_self(), GBoxThread)) return;
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != GBoxParent) _exit(1); // the parent is gone already
}

// Shows SDL's message box and waits for it to be dismissed, or for a
// termination request: then the box (a child process on X11) is killed and
// the request is left to the message loop. False when no box could be
// shown.
bool ShowBoxUntilDismissedOrTerminated(const std::string& Caption, const std::string& Message,
                                       SDL_Window* Parent) {
    const std::vector<pid_t> Before = ChildProcesses();
    // Shared with the thread that shows the box, which may outlive the call.
    struct TBox {
        std::string Caption, Message;
        SDL_Window* Parent;
        std::atomic<int> Result{1}; // 1 while the box is up, then 0 or -1
    };
    auto State = std::make_shared<TBox>();
    State->Caption = Caption;
    State->Message = Message;
    State->Parent = Parent;
    std::atomic<int>& Result = State->Result;
    std::thread Box;
    try {
        static std::once_flag AtFork;
        std::call_once(AtFork, [] { pthread_atfork(nullptr, nullptr, BoxChildDiesWithParent); });
        Box = std::thread([State] {
            GBoxThread = pthread_self();
            GBoxParent = getpid();
            GBoxShowing = true;
            State->Result = SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, State->Caption.c_str(),
                                                     State->Message.c_str(), State->Parent) == 0
                                ? 0
                                : -1;
            GBoxShowing = false;
        });
    } catch (const std::system_error&) {
        return SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, Caption.c_str(), Message.c_str(),
                                        Parent) == 0;
    }
    GTerminationRequest = 0;
    struct sigaction Note {};
    Note.sa_sigaction = NoteTerminationRequest;
    Note.sa_flags = SA_SIGINFO | SA_RESTART;
    sigemptyset(&Note.sa_mask);
    sigaction(SIGINT, &Note, &GPreviousInt);
    sigaction(SIGTERM, &Note, &GPreviousTerm);

    while (Result == 1 && !GTerminationRequest)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const int Request = GTerminationRequest;
    if (Request) {
        // The box's own processes go; SDL's wait for them then ends.
        for (int Wait = 0; Result == 1 && Wait < 500; ++Wait) {
            for (pid_t Child : ChildProcesses())
                if (std::find(Before.begin(), Before.end(), Child) == Before.end())
                    kill(Child, SIGKILL);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    sigaction(SIGINT, &GPreviousInt, nullptr);
    sigaction(SIGTERM, &GPreviousTerm, nullptr);
    if (Result == 1)
        Box.detach(); // a box shown without a process of its own: the program ends anyway
    else
        Box.join();
    const struct sigaction& Previous = Request == SIGINT ? GPreviousInt : GPreviousTerm;
    if (Request && !(Previous.sa_flags & SA_SIGINFO) && Previous.sa_handler == SIG_DFL)
        raise(Request); // nobody turns the request into a quit event
    return Request || Result == 0;
}
#endif

} // namespace
#endif

void ShowErrorBox(const std::string& Caption, const std::string& Message, TWindowHandle Parent) {
#ifdef __EMSCRIPTEN__
    (void)Parent;
    if (!FaultActive(TFault::MessageBox) &&
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, Caption.c_str(), Message.c_str(), nullptr) ==
            0)
        return;
#else
    if (!FaultActive(TFault::MessageBox) &&
        ShowBoxUntilDismissedOrTerminated(Caption, Message, BoxParent(Parent)))
        return;
#endif
    std::fprintf(stderr, "%s: %s\n", Caption.c_str(), Message.c_str());
    std::fflush(stderr);
}

namespace {
// The name the program was started by (its argv[0] as given, so a symbolic
// link keeps its own name); the executable's resolved path when the system
// does not tell that; empty when it tells neither. In a page: the name the
// page's runtime gives as argv[0].
std::string StartName() {
#ifdef _WIN32
    // What Windows started: the program's own file (GetModuleFileName).
    return ModuleFileNameUtf8();
#elif defined(__EMSCRIPTEN__)
    return BrowserProgramPath();
#else
    std::ifstream CommandLine("/proc/self/cmdline", std::ios::binary);
    std::string First;
    if (CommandLine && std::getline(CommandLine, First, '\0') && !First.empty()) return First;
    std::error_code Error;
    auto Path = std::filesystem::read_symlink("/proc/self/exe", Error);
    return Error ? std::string() : Path.string();
#endif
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

void TApplication::Run() {
    if (!FMainForm) return;
    try {
        FMainForm->Show();
    } catch (...) {
        HandleException();
    }
#ifdef __EMSCRIPTEN__
    BrowserRunLoop(*this);
#else
    while (!FTerminated)
        HandleMessage();
#endif
}

void TApplication::HandleMessage() {
    try {
        if (ProcessMessage()) return;
        int32_t Wait = Idle();
        if (FTerminated || Wait == 0) return;
        if (!SDL_WasInit(SDL_INIT_VIDEO))
            SDL_Delay(static_cast<Uint32>(Wait < 0 ? 10 : Wait));
        else if (Wait < 0)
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

bool TApplication::IdleClientRegistered(const TIdleClient* Client) const {
    return std::find(FIdleClients.begin(), FIdleClients.end(), Client) != FIdleClients.end();
}

int32_t TApplication::Idle() {
    int32_t Wait = -1;
    for (TIdleClient* Client : std::vector<TIdleClient*>(FIdleClients)) {
        if (!IdleClientRegistered(Client)) continue; // removed by an earlier one
        int32_t W = Client->ApplicationIdle();
        if (W >= 0 && (Wait < 0 || W < Wait)) Wait = W;
    }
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
    FIdleClients.erase(std::remove(FIdleClients.begin(), FIdleClients.end(), Client),
                       FIdleClients.end());
}

void TApplication::HandleException(const std::exception& E) {
    for (TForm* F : FForms)
        F->ReleaseCapture();
    // The user has seen this one already and its cause is still there.
    if (auto* Error = dynamic_cast<const Exception*>(&E); Error && Error->Repeated()) return;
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
    // The system's reason, where the error has one, goes under the message.
    if (auto* Error = dynamic_cast<const Exception*>(&E); Error && !Error->Detail().empty())
        Message += "\n\n" + Error->Detail();
    TWindowHandle Parent = FMainForm ? FMainForm->GetHandle() : nullptr;
    ShowErrorBox(FTitle, Message, Parent);
}

} // namespace mapgame
