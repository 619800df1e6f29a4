#ifndef APPELGUI_H
#define APPELGUI_H

#include <functional>
#include <future>
#include <type_traits>

// Runs a call on the GUI thread and waits for its result. GTK forbids touching
// widgets from another thread: the worker reads the pages and updates the run
// page through this. Called on the GUI thread itself, the call runs at once.
class AppelGUI
{
public:
    template <typename F> static auto Execute(F f) -> std::invoke_result_t<F>
    {
        using R = std::invoke_result_t<F>;
        if (EstThreadGUI())
            return f();
        std::packaged_task<R()> tache(std::move(f));
        std::future<R> resultat = tache.get_future();
        Poste([&tache] { tache(); });
        return resultat.get();
    }

    // Runs every call waiting from other threads. The event loop does it by
    // itself; a GUI thread that waits outside the event loop calls this.
    static void TraiteAppelsEnAttente();

    static bool EstThreadGUI();

private:
    static void Poste(std::function<void()> appel);
};

#endif
