#include "PanelSaisieSlider.h"

#include <algorithm>
#include <cmath>

#include <wx/scrolwin.h>

#include <gtk/gtk.h>

namespace
{
// The arrows' own position is never read, only the direction of a step. GTK
// derives that direction from the change of position, so the position is kept
// in the middle of a wide range: a wrap never reads as a step the other way.
const int spin_min = 0;
const int spin_max = 1000000;
const int spin_centre = 500000;

int Echelle(float v, int nombredecimales)
{
    return static_cast<int>(static_cast<double>(v) * std::pow(10.0, nombredecimales));
}

// GTK reads the arrows' hidden text entry back into the position on Return, when
// the focus leaves and before each step: what was typed there would read as a
// step. The position stays what it is instead.
gint PositionSansTexte(GtkSpinButton* spin, gdouble* position, gpointer)
{
    *position = gtk_adjustment_get_value(gtk_spin_button_get_adjustment(spin));
    return TRUE;
}

// Of the keys only Up and Down step: a move by a page or to an end would read as one.
void SeulsHautEtBas(GtkSpinButton* spin, GtkScrollType type, gpointer)
{
    if (type != GTK_SCROLL_STEP_UP && type != GTK_SCROLL_STEP_DOWN)
        g_signal_stop_emission_by_name(spin, "change-value");
}
} // namespace

PanelSaisieSlider::PanelSaisieSlider(wxWindow* parent, int id, wxString label, float minslider,
                                     float maxslider, float valeurslider, int nombredecimales)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER)
{
    nombre_decimales = nombredecimales;
    reste_molette = 0;
    valeur = Echelle(valeurslider, nombre_decimales);
    min = Echelle(minslider, nombre_decimales);
    max = Echelle(maxslider, nombre_decimales);

    sizer = new wxBoxSizer(wxHORIZONTAL);
    label_valeur = new wxStaticText(this, -1, label);
    slider_valeur =
        new wxSlider(this, -1, valeur, min, max, wxDefaultPosition, wxDefaultSize, wxSL_HORIZONTAL);
    text_ctrl =
        new wxTextCtrl(this, -1, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxTE_READONLY);
    spin_button_reglage_fin = CreeFleches(this);

    AfficheValeurSlider();

    sizer->Add(label_valeur, 0, wxALIGN_CENTER, 0);
    sizer->Add(slider_valeur, 1, wxEXPAND | wxALL, 2);
    sizer->Add(text_ctrl, 0, wxALL | wxALIGN_CENTER, 2);
    sizer->Add(spin_button_reglage_fin, 0, wxALL | wxALIGN_CENTER, 2);
    SetSizer(sizer);

    Bind(
        wxEVT_SCROLL_THUMBTRACK, [this](wxScrollEvent&) { AfficheValeurSlider(); },
        slider_valeur->GetId());
    // GTK reports moves by keys, wheel and trough clicks, and a drag that reaches an
    // end at once, under other scroll types, and every move also as wxEVT_SLIDER:
    // each of them refreshes the read-out, once for one move.
    auto suit = [this](wxCommandEvent&)
    {
        if (text_ctrl->GetValue() != TexteValeur())
            AfficheValeurSlider();
    };
    for (wxEventType type : {wxEVT_SCROLL_TOP, wxEVT_SCROLL_BOTTOM, wxEVT_SCROLL_LINEUP,
                             wxEVT_SCROLL_LINEDOWN, wxEVT_SCROLL_PAGEUP, wxEVT_SCROLL_PAGEDOWN,
                             wxEVT_SCROLL_THUMBRELEASE, wxEVT_SCROLL_CHANGED})
        Bind(wxEventTypeTag<wxScrollEvent>(type), suit, slider_valeur->GetId());
    Bind(wxEVT_SLIDER, suit, slider_valeur->GetId());
    // In a scrolled list the wheel scrolls the list, never the value.
    slider_valeur->Bind(wxEVT_MOUSEWHEEL, &PanelSaisieSlider::on_molette, this);
    spin_button_reglage_fin->Bind(wxEVT_MOUSEWHEEL, &PanelSaisieSlider::on_molette, this);
    Bind(wxEVT_SCROLL_LINEUP, &PanelSaisieSlider::OnSpinButtonUpReglageFin, this,
         spin_button_reglage_fin->GetId());
    Bind(wxEVT_SCROLL_LINEDOWN, &PanelSaisieSlider::OnSpinButtonDownReglageFin, this,
         spin_button_reglage_fin->GetId());
}

PanelSaisieSlider::~PanelSaisieSlider() {}

int PanelSaisieSlider::GetValeurEntiere()
{
    return static_cast<int>(GetValeurReelle());
}

double PanelSaisieSlider::GetValeurReelle()
{
    return slider_valeur->GetValue() / std::pow(10.0, nombre_decimales);
}

void PanelSaisieSlider::AfficheLecture(wxWindow* proprietaire, wxTextCtrl* lecture,
                                       const wxString& texte)
{
    wxTextCtrl* mesure = new wxTextCtrl(proprietaire, -1);
    int largeur = 0, hauteur = 0;
    mesure->GetTextExtent(texte + "  ", &largeur, &hauteur);
    // The control's own frame and padding come on top of the text (large on GTK).
    wxSize cadre = mesure->GetSizeFromTextSize(0, 0);
    mesure->Destroy();
    lecture->SetSizeHints(largeur + 2 + cadre.x, std::max(hauteur + 5, cadre.y));
    lecture->ChangeValue(texte);
}

wxString PanelSaisieSlider::TexteValeur()
{
    return wxString::Format("%g", GetValeurReelle());
}

void PanelSaisieSlider::AfficheValeurSlider()
{
    AfficheLecture(this, text_ctrl, TexteValeur());
    Layout();
}

void PanelSaisieSlider::on_molette(wxMouseEvent& event)
{
    wxScrollHelperBase* liste = nullptr;
    for (wxWindow* w = GetParent(); w && !liste && !w->IsTopLevel(); w = w->GetParent())
        liste = dynamic_cast<wxScrollHelperBase*>(w);
    if (!liste)
    {
        // Outside a scrolled list the control takes the wheel itself.
        event.Skip();
        return;
    }
    // Not skipped, so GTK does not move the control; the list scrolls as it
    // does under the wheel elsewhere: lines (or columns) per notch, in its units.
    const int delta = event.GetWheelDelta();
    if (delta <= 0)
        return;
    reste_molette += event.GetWheelRotation();
    const int crans = reste_molette / delta;
    reste_molette -= crans * delta;
    if (crans == 0)
        return;
    int x = 0, y = 0;
    liste->GetViewStart(&x, &y);
    // A turn away from the user scrolls up, a turn to the right scrolls right.
    if (event.GetWheelAxis() == wxMOUSE_WHEEL_VERTICAL)
        y = std::max(0, y - crans * event.GetLinesPerAction());
    else
        x = std::max(0, x + crans * event.GetColumnsPerAction());
    liste->Scroll(x, y);
}

void PanelSaisieSlider::OnSpinButtonUpReglageFin(wxCommandEvent&)
{
    if (slider_valeur->GetValue() == max)
        return;
    slider_valeur->SetValue(slider_valeur->GetValue() + 1);
    AfficheValeurSlider();
}

void PanelSaisieSlider::OnSpinButtonDownReglageFin(wxCommandEvent&)
{
    if (slider_valeur->GetValue() == min)
        return;
    slider_valeur->SetValue(slider_valeur->GetValue() - 1);
    AfficheValeurSlider();
}

void PanelSaisieSlider::IgnoreMolette(wxWindow* w)
{
    // Not skipped: GTK would turn the notch into an arrow step.
    w->Bind(wxEVT_MOUSEWHEEL, [](wxMouseEvent&) {});
}

wxSpinButton* PanelSaisieSlider::CreeFleches(wxWindow* parent)
{
    wxSpinButton* fleches = new wxSpinButton(parent, -1, wxDefaultPosition, wxDefaultSize,
                                             wxSP_VERTICAL | wxSP_ARROW_KEYS | wxSP_WRAP);
    fleches->SetRange(spin_min, spin_max);
    fleches->SetValue(spin_centre);
    // The arrows are a GTK spin button, whose entry takes typing however narrow.
    GtkWidget* spin = fleches->GetHandle();
    g_signal_connect(spin, "input", G_CALLBACK(PositionSansTexte), nullptr);
    g_signal_connect(spin, "change-value", G_CALLBACK(SeulsHautEtBas), nullptr);
    auto recentre = [fleches](wxCommandEvent& event)
    {
        // Deferred: GTK records the new position after the handlers return.
        fleches->CallAfter([fleches] { fleches->SetValue(spin_centre); });
        event.Skip(); // the owner handles the step
    };
    // The arrows send spin events, command events under these scroll types.
    fleches->Bind(wxEventTypeTag<wxCommandEvent>(wxEVT_SCROLL_LINEUP), recentre);
    fleches->Bind(wxEventTypeTag<wxCommandEvent>(wxEVT_SCROLL_LINEDOWN), recentre);
    return fleches;
}
