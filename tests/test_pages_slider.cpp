#include <gtest/gtest.h>

#include <wx/uiaction.h>

#include "GuiTest.h"
#include "OutilsGui.h"
#include "PanelSaisieSlider.h"

namespace
{
// One input of each kind the program builds.
struct Sorte
{
    const char* nom;
    const char* label;
    float min, max, valeur;
    int decimales;
    int position_min, position_max, position_initiale;
    const char* lecture_initiale;
    double pas;
};

const Sorte sortes[] = {
    {"largeur_cadre", "Pourcentage: ", 0, 15, 1.5, 1, 0, 150, 15, "1.5", 0.1},
    {"taille_signature", "Pourcentage: ", 0.1, 20, 2, 1, 1, 200, 20, "2", 0.1},
    {"qualite", "Qualité d'enregistrement (%) : ", 1, 100, 100, 0, 1, 100, 100, "100", 1},
    {"grand_cote", "Taille maximum du grand côté: ", 100, 3000, 500, 0, 100, 3000, 500, "500", 1},
};

// A slider input alone in a shown frame, with its children found in the tree.
struct Saisie
{
    FenetreTest fenetre{wxSize(700, 120)};
    PanelSaisieSlider* panel;
    wxStaticText* label;
    wxSlider* slider;
    wxTextCtrl* lecture;
    wxSpinButton* spin;

    explicit Saisie(const Sorte& s)
    {
        panel = new PanelSaisieSlider(fenetre.frame, -1, wxString::FromUTF8(s.label), s.min, s.max,
                                      s.valeur, s.decimales);
        EmpileDansFenetre(fenetre.frame, {panel}, 0);
        label = Enfants<wxStaticText>(panel).at(0);
        slider = Enfants<wxSlider>(panel).at(0);
        std::vector<wxTextCtrl*> textes = Enfants<wxTextCtrl>(panel);
        EXPECT_EQ(textes.size(), 1u) << "the measuring control must be gone";
        lecture = textes.at(0);
        spin = Enfants<wxSpinButton>(panel).at(0);
    }
};

class SaisieParSorte : public ::testing::TestWithParam<Sorte>
{
};
} // namespace

TEST_P(SaisieParSorte, ValeursInitialesEtBornes)
{
    const Sorte& s = GetParam();
    Saisie e(s);
    EXPECT_EQ(e.label->GetLabel(), wxString::FromUTF8(s.label));
    EXPECT_EQ(e.slider->GetMin(), s.position_min);
    EXPECT_EQ(e.slider->GetMax(), s.position_max);
    EXPECT_EQ(e.slider->GetValue(), s.position_initiale);
    EXPECT_EQ(e.lecture->GetValue(), s.lecture_initiale);
    EXPECT_TRUE(e.lecture->HasFlag(wxTE_READONLY));
    EXPECT_DOUBLE_EQ(e.panel->GetValeurReelle(), s.valeur);
    EXPECT_EQ(e.panel->GetValeurEntiere(), static_cast<int>(s.valeur));
    // The read-out and the slider stand side by side in the panel's row.
    EXPECT_LT(e.slider->GetRect().GetRight(), e.lecture->GetRect().GetLeft());
    EXPECT_LT(e.lecture->GetRect().GetRight(), e.spin->GetRect().GetLeft());
}

TEST_P(SaisieParSorte, UnPasParFlecheEtArretAuxBouts)
{
    const Sorte& s = GetParam();
    Saisie e(s);
    PasSpin(e.spin, true);
    if (s.position_initiale == s.position_max)
    {
        EXPECT_EQ(e.slider->GetValue(), s.position_max);
        EXPECT_EQ(e.lecture->GetValue(), s.lecture_initiale);
    }
    else
    {
        EXPECT_EQ(e.slider->GetValue(), s.position_initiale + 1);
        EXPECT_NEAR(e.panel->GetValeurReelle(), s.valeur + s.pas, 1e-9);
        EXPECT_EQ(e.lecture->GetValue(), wxString::Format("%g", s.valeur + s.pas));
    }

    // Up to the maximum, then one more step changes nothing.
    Glisse(e.slider, s.position_max - 1);
    PasSpin(e.spin, true);
    EXPECT_EQ(e.slider->GetValue(), s.position_max);
    EXPECT_DOUBLE_EQ(e.panel->GetValeurReelle(), s.max);
    const wxString au_max = wxString::Format("%g", static_cast<double>(s.max));
    EXPECT_EQ(e.lecture->GetValue(), au_max);
    PasSpin(e.spin, true);
    EXPECT_EQ(e.slider->GetValue(), s.position_max);
    EXPECT_EQ(e.lecture->GetValue(), au_max);

    // Down to the minimum, then one more step changes nothing.
    Glisse(e.slider, s.position_min + 1);
    PasSpin(e.spin, false);
    EXPECT_EQ(e.slider->GetValue(), s.position_min);
    const double minimum = s.position_min / (s.decimales ? 10.0 : 1.0);
    EXPECT_DOUBLE_EQ(e.panel->GetValeurReelle(), minimum);
    const wxString au_min = wxString::Format("%g", minimum);
    EXPECT_EQ(e.lecture->GetValue(), au_min);
    PasSpin(e.spin, false);
    EXPECT_EQ(e.slider->GetValue(), s.position_min);
    EXPECT_EQ(e.lecture->GetValue(), au_min);
}

INSTANTIATE_TEST_SUITE_P(Sortes, SaisieParSorte, ::testing::ValuesIn(sortes),
                         [](const ::testing::TestParamInfo<Sorte>& info)
                         { return std::string(info.param.nom); });

TEST(PanelSaisieSlider, ExtremitesDesTaillesEnPourcentage)
{
    // The signature size's minimum 0.1 is position 1: it never reaches 0.
    Saisie signature(sortes[1]);
    Glisse(signature.slider, 0);
    EXPECT_EQ(signature.slider->GetValue(), 1);
    EXPECT_DOUBLE_EQ(signature.panel->GetValeurReelle(), 0.1);
    EXPECT_EQ(signature.lecture->GetValue(), "0.1");

    // A frame width can reach 0.
    Saisie cadre(sortes[0]);
    Glisse(cadre.slider, 1);
    PasSpin(cadre.spin, false);
    EXPECT_EQ(cadre.panel->GetValeurReelle(), 0.0);
    EXPECT_EQ(cadre.lecture->GetValue(), "0");
}

TEST(PanelSaisieSlider, ValeurEntiereTronquee)
{
    Saisie e(sortes[0]);
    EXPECT_EQ(e.panel->GetValeurEntiere(), 1); // position 15: 1.5
    Glisse(e.slider, 19);
    EXPECT_DOUBLE_EQ(e.panel->GetValeurReelle(), 1.9);
    EXPECT_EQ(e.panel->GetValeurEntiere(), 1);
    Glisse(e.slider, 150);
    EXPECT_EQ(e.panel->GetValeurEntiere(), 15);
    Glisse(e.slider, 9);
    EXPECT_EQ(e.panel->GetValeurEntiere(), 0);
}

TEST(PanelSaisieSlider, LectureAgranditQuandLeTexteSElargit)
{
    struct Cas
    {
        const Sorte& sorte;
        int avant; // position whose text is narrower
        const char* texte_avant;
        const char* texte_apres;
    };
    const Cas cas[] = {{sortes[0], 0, "0", "0.1"}, {sortes[3], 999, "999", "1000"}};
    for (const Cas& c : cas)
    {
        SCOPED_TRACE(c.sorte.nom);
        Saisie e(c.sorte);
        Glisse(e.slider, c.avant);
        ProcessEvents(20);
        EXPECT_EQ(e.lecture->GetValue(), c.texte_avant);
        const wxRect lecture_avant = e.lecture->GetRect();
        const wxRect slider_avant = e.slider->GetRect();
        const int panel_avant = e.panel->GetSize().x;
        PasSpin(e.spin, true);
        ProcessEvents(20);
        EXPECT_EQ(e.lecture->GetValue(), c.texte_apres);
        EXPECT_GT(e.lecture->GetRect().width, lecture_avant.width);
        EXPECT_LT(e.slider->GetRect().width, slider_avant.width);
        EXPECT_EQ(e.panel->GetSize().x, panel_avant);
        // The whole text plus two blanks fits in the read-out.
        int largeur = 0;
        e.lecture->GetTextExtent(wxString(c.texte_apres) + "  ", &largeur, nullptr);
        EXPECT_GE(e.lecture->GetMinSize().x, largeur + 2);
    }
}

// What the read-out must show: the value the getters return.
wxString Attendue(PanelSaisieSlider* panel)
{
    return wxString::Format("%g", panel->GetValeurReelle());
}

// Every event by which the slider reports a move refreshes the read-out.
TEST(PanelSaisieSlider, LectureSuitChaqueEvenementDuCurseur)
{
    Saisie e(sortes[0]);
    for (wxEventType type :
         {wxEVT_SCROLL_LINEUP, wxEVT_SCROLL_LINEDOWN, wxEVT_SCROLL_PAGEUP, wxEVT_SCROLL_PAGEDOWN,
          wxEVT_SCROLL_TOP, wxEVT_SCROLL_BOTTOM, wxEVT_SCROLL_THUMBTRACK, wxEVT_SCROLL_THUMBRELEASE,
          wxEVT_SCROLL_CHANGED})
    {
        e.slider->SetValue(e.slider->GetValue() + 1);
        DefileSlider(e.slider, type);
        EXPECT_EQ(e.lecture->GetValue(), Attendue(e.panel));
    }
    e.slider->SetValue(e.slider->GetValue() + 1);
    EnvoieCommande(e.slider, wxEVT_SLIDER, e.slider->GetValue());
    EXPECT_EQ(e.lecture->GetValue(), "2.5");
    PasSpin(e.spin, true);
    EXPECT_EQ(e.lecture->GetValue(), "2.6");
}

// Real key presses on the focused slider, each followed by the read-out.
TEST_P(SaisieParSorte, LectureSuitLeClavier)
{
    const Sorte& s = GetParam();
    Saisie e(s);
    Glisse(e.slider, (s.position_min + s.position_max) / 2);
    ASSERT_TRUE(DonneFocus(e.slider));
    wxUIActionSimulator sim;
    struct Touche
    {
        int code;
        const char* nom;
    };
    const Touche touches[] = {{WXK_RIGHT, "droite"},      {WXK_LEFT, "gauche"},
                              {WXK_UP, "haut"},           {WXK_DOWN, "bas"},
                              {WXK_PAGEUP, "page préc."}, {WXK_PAGEDOWN, "page suiv."},
                              {WXK_END, "fin"},           {WXK_HOME, "début"}};
    for (const Touche& t : touches)
    {
        SCOPED_TRACE(t.nom);
        const int avant = e.slider->GetValue();
        sim.Char(t.code);
        ASSERT_TRUE(ProcessEventsUntil([&] { return e.slider->GetValue() != avant; }, 2000));
        ProcessEvents(20);
        EXPECT_EQ(e.lecture->GetValue(), Attendue(e.panel));
    }
    EXPECT_EQ(e.slider->GetValue(), s.position_min);
    EXPECT_EQ(e.lecture->GetValue(), Attendue(e.panel));
}

// Outside a scrolled list the wheel moves the slider: the read-out follows.
TEST(PanelSaisieSlider, LectureSuitLaMolette)
{
    Saisie e(sortes[3]);
    e.fenetre.frame->Raise();
    ProcessEvents(50);
    const wxPoint centre = e.slider->GetScreenRect().GetPosition() + e.slider->GetSize() / 2;
    for (int crans : {-1, -2, 1})
    {
        SCOPED_TRACE(crans);
        const int avant = e.slider->GetValue();
        ASSERT_TRUE(TourneMolette(centre, crans));
        ASSERT_TRUE(ProcessEventsUntil([&] { return e.slider->GetValue() != avant; }, 2000));
        ProcessEvents(20);
        EXPECT_EQ(e.lecture->GetValue(), Attendue(e.panel));
    }
}

// The mouse: a click in the trough, and drags that end past each end of the slider.
TEST(PanelSaisieSlider, LectureSuitLaSouris)
{
    Saisie e(sortes[0]);
    e.fenetre.frame->Raise();
    ProcessEvents(50);
    wxUIActionSimulator sim;
    const wxRect r = e.slider->GetScreenRect();
    const int y = r.y + r.height / 2;

    // A click far to the right of the thumb.
    sim.MouseMove(r.x + r.width * 9 / 10, y);
    ProcessEvents(30);
    sim.MouseClick();
    ASSERT_TRUE(ProcessEventsUntil([&] { return e.slider->GetValue() > 15; }, 2000));
    ProcessEvents(30);
    EXPECT_EQ(e.lecture->GetValue(), Attendue(e.panel));

    // Drags of the thumb that end beyond the left end, then beyond the right end, in
    // one move: the slider goes to its end at once.
    struct Glissement
    {
        int x_fin;
        int position;
    };
    const Glissement glissements[] = {{r.x - 60, 0}, {r.GetRight() + 60, 150}};
    const wxPoint milieu(r.x + r.width / 2, y);
    for (const Glissement& g : glissements)
    {
        SCOPED_TRACE(g.position);
        // A click puts the thumb under the pointer, then it is taken from there.
        sim.MouseMove(milieu);
        ProcessEvents(30);
        sim.MouseClick();
        ProcessEvents(50);
        EXPECT_EQ(e.lecture->GetValue(), Attendue(e.panel));
        sim.MouseDown();
        ProcessEvents(30);
        sim.MouseMove(g.x_fin, y);
        EXPECT_TRUE(ProcessEventsUntil([&] { return e.slider->GetValue() == g.position; }, 2000));
        ProcessEvents(30);
        EXPECT_EQ(e.lecture->GetValue(), Attendue(e.panel)) << "button still down";
        sim.MouseUp();
        ProcessEvents(50);
        EXPECT_EQ(e.slider->GetValue(), g.position);
        EXPECT_EQ(e.lecture->GetValue(), Attendue(e.panel));
    }
}

// The toolkit's own arrow handling on the focused spin button: every key press
// moves the value one step the way of the arrow, far beyond the spin button's
// own default range.
TEST(PanelSaisieSlider, FlechesDuClavierSurLesFlechesDeReglage)
{
    Saisie e(sortes[3]);
    ASSERT_TRUE(DonneFocus(e.spin));
    wxUIActionSimulator sim;
    for (int i = 1; i <= 105; ++i)
    {
        sim.Char(WXK_UP);
        ASSERT_TRUE(ProcessEventsUntil([&] { return e.slider->GetValue() == 500 + i; }, 2000))
            << "step " << i << " gave " << e.slider->GetValue();
    }
    EXPECT_EQ(e.lecture->GetValue(), "605");
    for (int i = 1; i <= 105; ++i)
    {
        sim.Char(WXK_DOWN);
        ASSERT_TRUE(ProcessEventsUntil([&] { return e.slider->GetValue() == 605 - i; }, 2000))
            << "step " << i << " gave " << e.slider->GetValue();
    }
    EXPECT_EQ(e.lecture->GetValue(), "500");
}

namespace
{
class FrappeSurLesFlechesDeReglage : public ::testing::TestWithParam<Frappe>
{
};
} // namespace

// Real keys on the fine-adjust arrows, after a real click or with the focus given,
// then the focus taken away: only the click and the Up and Down keys move the value,
// one step each, and the read-out shows it.
TEST_P(FrappeSurLesFlechesDeReglage, SeulsLeClicEtLesFlechesChangentLaValeur)
{
    const Frappe& f = GetParam();
    for (const Sorte* s : {&sortes[0], &sortes[3]})
    {
        SCOPED_TRACE(s->nom);
        Saisie e(*s);
        ASSERT_NO_FATAL_FAILURE(
            TapeSurFleches(e.fenetre.frame, e.spin, f,
                           [&] { return e.slider->GetValue() - s->position_initiale; }));
        const double attendue = s->valeur + f.pas * s->pas;
        EXPECT_EQ(e.slider->GetValue(), s->position_initiale + f.pas);
        EXPECT_NEAR(e.panel->GetValeurReelle(), attendue, 1e-9);
        EXPECT_EQ(e.lecture->GetValue(), wxString::Format("%g", attendue));
    }
}

INSTANTIATE_TEST_SUITE_P(Frappes, FrappeSurLesFlechesDeReglage,
                         ::testing::ValuesIn(frappes_sur_fleches),
                         [](const ::testing::TestParamInfo<Frappe>& info)
                         { return std::string(info.param.nom); });
