#ifndef GUITEST_H
#define GUITEST_H

// Driving the toolkit without the test framework, for the tests and for the
// programs that script the main window: the event loop, the window tree, real
// events sent to the controls.

#include <functional>
#include <vector>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dirdlg.h>
#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/radiobox.h>
#include <wx/slider.h>
#include <wx/spinbutt.h>
#include <wx/stopwatch.h>
#include <wx/utils.h>
#include <wx/window.h>

// Dispatches pending events for about `ms` milliseconds.
inline void ProcessEvents(int ms = 50)
{
    wxStopWatch sw;
    do
    {
        wxEventLoopBase* loop = wxEventLoopBase::GetActive();
        if (loop)
            while (loop->Pending())
                loop->Dispatch();
        wxTheApp->ProcessPendingEvents();
        wxTheApp->ProcessIdle();
        wxMilliSleep(2);
    } while (sw.Time() < ms);
}

// Dispatches events until `condition` holds or `ms` milliseconds pass; returns the condition.
inline bool ProcessEventsUntil(const std::function<bool()>& condition, int ms = 10000)
{
    wxStopWatch sw;
    while (!condition())
    {
        if (sw.Time() > ms)
            return false;
        ProcessEvents(5);
    }
    return true;
}

// A shown top-level frame to build a panel in; destroyed with the fixture.
struct FenetreTest
{
    wxFrame* frame;
    explicit FenetreTest(const wxSize& taille = wxSize(900, 700))
        : frame(new wxFrame(nullptr, wxID_ANY, "test", wxDefaultPosition, taille))
    {
        frame->Show();
        ProcessEvents(20);
    }
    ~FenetreTest()
    {
        frame->Destroy();
        ProcessEvents(10);
    }
};

// ---------------------------------------------------------------------------------------------
// The window tree.

// The first direct child of `parent` of type T, or null.
template <class T> T* Enfant(wxWindow* parent)
{
    for (wxWindow* w : parent->GetChildren())
        if (T* t = dynamic_cast<T*>(w))
            return t;
    return nullptr;
}

// Direct children of `w` of type T, in creation order.
template <class T> std::vector<T*> Enfants(wxWindow* w)
{
    std::vector<T*> trouves;
    for (wxWindow* enfant : w->GetChildren())
        if (T* t = dynamic_cast<T*>(enfant))
            trouves.push_back(t);
    return trouves;
}

// Every descendant of `w` of type T, depth first, in creation order.
template <class T> std::vector<T*> Descendants(wxWindow* w)
{
    std::vector<T*> trouves;
    for (wxWindow* enfant : w->GetChildren())
    {
        if (T* t = dynamic_cast<T*>(enfant))
            trouves.push_back(t);
        std::vector<T*> dessous = Descendants<T>(enfant);
        trouves.insert(trouves.end(), dessous.begin(), dessous.end());
    }
    return trouves;
}

// The first descendant of `racine` of type T (in the order of Descendants) for
// which `condition` holds, or null.
template <class T>
T* Cherche(
    wxWindow* racine, const std::function<bool(T*)>& condition = [](T*) { return true; })
{
    for (T* t : Descendants<T>(racine))
        if (condition(t))
            return t;
    return nullptr;
}

// The first button below `racine` labelled `libelle`, or null.
inline wxButton* BoutonLibelle(wxWindow* racine, const wxString& libelle)
{
    return Cherche<wxButton>(racine, [&](wxButton* b) { return b->GetLabel() == libelle; });
}

// ---------------------------------------------------------------------------------------------
// Events sent through the controls' own handler chains.

// A command event of `type` from `w`, carrying `valeur`.
inline void EnvoieCommande(wxWindow* w, wxEventType type, int valeur = 0)
{
    wxCommandEvent ev(type, w->GetId());
    ev.SetEventObject(w);
    ev.SetInt(valeur);
    w->GetEventHandler()->ProcessEvent(ev);
}

// A click on the button.
inline void CliqueBouton(wxButton* bouton)
{
    EnvoieCommande(bouton, wxEVT_BUTTON);
}

// The check box ticked or unticked, with the event it sends.
inline void CocheCase(wxCheckBox* caseacocher, bool coche)
{
    caseacocher->SetValue(coche);
    EnvoieCommande(caseacocher, wxEVT_CHECKBOX, coche);
}

// Item `choix` of the radio box selected, with the event it sends.
inline void SelectionneRadio(wxRadioBox* boite, int choix)
{
    boite->SetSelection(choix);
    EnvoieCommande(boite, wxEVT_RADIOBOX, choix);
}

// One arrow step of the spin button, carrying the position the step leads to.
inline void PasSpin(wxSpinButton* spin, bool haut)
{
    wxSpinEvent ev(haut ? wxEVT_SCROLL_LINEUP : wxEVT_SCROLL_LINEDOWN, spin->GetId());
    ev.SetEventObject(spin);
    ev.SetPosition(spin->GetValue() + (haut ? 1 : -1));
    spin->GetEventHandler()->ProcessEvent(ev);
}

// A scroll event of `type` from the slider, at its current position.
inline void DefileSlider(wxSlider* slider, wxEventType type)
{
    wxScrollEvent ev(type, slider->GetId(), slider->GetValue(), wxHORIZONTAL);
    ev.SetEventObject(slider);
    slider->GetEventHandler()->ProcessEvent(ev);
}

// A drag of the slider's thumb to `position`: the position changes and the
// slider sends its thumb-track event.
inline void Glisse(wxSlider* slider, int position)
{
    slider->SetValue(position);
    DefileSlider(slider, wxEVT_SCROLL_THUMBTRACK);
}

// ---------------------------------------------------------------------------------------------
// Dialogs.

// Puts `chemin` in a directory dialog as the folder the user accepts.
inline void AccepteChemin(wxDirDialog* dialogue, const wxString& chemin)
{
    dialogue->SetPath(chemin);
    // What GTK's accept handler stores for GetPath().
    dialogue->wxDirDialogBase::SetPath(chemin);
}

#endif
