// The product dialog and its small dialogs, driven through their object
// names over a copy of the shipped configuration.
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "app/dlg/cfg_transfer.h"
#include "app/dlg/form_calc_fields_cfg.h"
#include "app/dlg/form_cfg_server.h"
#include "app/dlg/form_input_oppsett.h"
#include "app/dlg/form_nytt_produkt.h"
#include "app/dlg/form_produkt_konfig.h"
#include "app/dlg/read_only_banner.h"
#include "app/frame/laan_list.h"
#include "app/main/form_main.h"
#include "app/ui/config/produkt_liste.h"
#include "tests/app/main/cfg_dialog_fixture.h"
#include "tests/app/main/main_window_fixture.h"

namespace mirvo::dlg {
namespace {

using mirvo::ui::config::TProduktGruppe;
using mirvo::ui::config::TProduktOppsettListe;
using test::TAnswers;
using test::TCfgFiles;
using test::whenModal;

// Returns the product descriptions in list order. It is used to compare a draft, the live list and
// a list read back from file.
std::vector<std::u16string> names(const TProduktOppsettListe& list) {
    std::vector<std::u16string> n;
    for (size_t i = 0; i < list.count(); ++i) n.push_back(list[i].beskrivelse());
    return n;
}

struct ProduktKonfig : ::testing::Test {
    test::WidgetsApp app;
    // A copy of the shipped configuration in a temporary folder. custom() is the file that holds
    // saved changes, and standardUntouched() checks that the shipped file is unchanged.
    TCfgFiles files;
    // Answers message boxes from the queue in next, then with otherwise, and records each box in
    // shown.
    TAnswers boxes;
    // The list the dialog activates on save. The dialog edits a draft, so this list stays as it
    // was until a save.
    std::unique_ptr<TProduktOppsettListe> live = std::make_unique<TProduktOppsettListe>(files.fileName());
    // Counts calls of markNotSaved, which the save path makes when the server copy is out of date.
    int notSaved = 0;

    // Uses Admin mode unless a test changes appMode. readOnly locks the dialog and its
    // sub-dialogs.
    TProdCfgSetup setup(bool readOnly = false) {
        TProdCfgSetup s;
        s.fileName = files.fileName();
        s.live = live.get();
        s.readOnly = readOnly;
        s.appMode = mirvo::ui::settings::TAppMode::Admin;
        s.markNotSaved = [this] { ++notSaved; };
        return s;
    }
    std::vector<std::u16string> entryNames(TFormProduktKonfig& dlg) {
        std::vector<std::u16string> n;
        for (size_t i = 0; i < dlg.list().count(); ++i)
            n.push_back(dlg.list().getItem(i).txProduktBeskr->text().toStdU16String());
        return n;
    }
};

TEST_F(ProduktKonfig, ShowsTheDraftAndClosesWithoutChangesAskingNothing) {
    TFormProduktKonfig dlg(setup());
    EXPECT_EQ(dlg.windowTitle(), "Mirvo  -  Produktoppsett");
    ASSERT_EQ(dlg.list().count(), live->count());
    EXPECT_EQ(entryNames(dlg), names(*live));
    for (size_t i = 0; i < dlg.list().count(); ++i) {
        TFrameProdCfgItem& e = dlg.list().getItem(i);
        // Row object names count from 1 while indexes count from 0, so row 0 is cfgItems1.
        EXPECT_EQ(e.objectName(), QStringLiteral("cfgItems%1").arg(i + 1));
        EXPECT_EQ(e.property("productID").toInt(), (*live)[i].ID());
        EXPECT_EQ(e.txProduktGruppe->text().toStdU16String(), (*live)[i].getProduktgruppeStr());
        // Only the first row cannot move up, and only the last row cannot move down.
        EXPECT_EQ(e.btnMoveUp->isEnabled(), i > 0);
        EXPECT_EQ(e.btnMoveDown->isEnabled(), i + 1 < dlg.list().count());
        EXPECT_TRUE(e.btnDelete->isEnabled());
    }
    EXPECT_TRUE(dlg.laIngenProdukter->isHidden());
    EXPECT_FALSE(dlg.btnAktiver->isEnabled());
    // The common configuration's fixed entry.
    EXPECT_EQ(dlg.cfgItemFelles->findChild<QLabel*>("txProduktBeskr")->text(), "Samlet beregning av flere lån");
    for (const char* b : {"btnMoveUp", "btnMoveDown", "btnDelete"})
        EXPECT_FALSE(dlg.cfgItemFelles->findChild<QPushButton*>(b)->isEnabled()) << b;
    // Escape closes an unchanged draft at once.
    dlg.show();
    QTest::keyClick(&dlg, Qt::Key_Escape);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    // No question box was shown and no custom file exists, so rejecting wrote nothing.
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_FALSE(std::filesystem::exists(files.custom()));
}

TEST_F(ProduktKonfig, CaptionShowsTheConfigurationID) {
    TProdCfgSetup s = setup();
    s.cfgID = 4711;
    TFormProduktKonfig dlg(s);
    // The ID is zero-padded to six digits, so 4711 shows as 004711 after two spaces.
    EXPECT_EQ(dlg.windowTitle(), "Mirvo  -  Produktoppsett  (ID: 004711)");
}

TEST_F(ProduktKonfig, MovingUpAndAnsweringJaWritesTheCustomFileAndReloads) {
    const auto before = names(*live);
    TFormProduktKonfig dlg(setup());
    // Moving row 1 up swaps the first two entries in the draft and updates the move buttons of
    // both rows.
    dlg.list().getItem(1).btnMoveUp->click();
    EXPECT_EQ(entryNames(dlg)[0], before[1]);
    EXPECT_FALSE(dlg.list().getItem(0).btnMoveUp->isEnabled());
    EXPECT_TRUE(dlg.list().getItem(1).btnMoveUp->isEnabled());
    // Nothing reaches the file or the live list before the answer.
    EXPECT_EQ(names(*live), before);
    EXPECT_FALSE(std::filesystem::exists(files.custom()));
    // Avbryt in the question keeps the dialog open; Ja saves and activates.
    boxes.next = {QMessageBox::Cancel, QMessageBox::Yes};
    dlg.show();
    dlg.btnAvbryt->click();
    EXPECT_TRUE(dlg.isVisible());
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].caption, "Advarsel!");
    EXPECT_EQ(boxes.shown[0].text, "Det er foretatt endringer av oppsettet. Skal disse lagres og aktiveres?");
    EXPECT_TRUE(boxes.shown[0].buttons & QMessageBox::Cancel);
    dlg.btnAvbryt->click();
    // Yes saves and activates. The dialog closes as accepted, and both the live list and a list
    // read fresh from the file show the swap.
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    std::vector<std::u16string> swapped = before;
    std::swap(swapped[0], swapped[1]);
    EXPECT_EQ(names(*live), swapped);
    EXPECT_EQ(names(TProduktOppsettListe(files.fileName())), swapped);
    // The save writes only the custom file.
    EXPECT_TRUE(files.standardUntouched());
}

TEST_F(ProduktKonfig, NeiDropsTheDraft) {
    TFormProduktKonfig dlg(setup());
    dlg.list().getItem(2).btnMoveDown->click();
    boxes.next = {QMessageBox::No};
    dlg.show();
    QTest::keyClick(&dlg, Qt::Key_Escape);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(boxes.shown.size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(files.custom()));
}

TEST_F(ProduktKonfig, DeletingTheFirstOfThreeProducts) {
    // Three products: the last one of the shipped four goes first.
    {
        // A separate list on the same file removes the fourth product and saves. live->load then
        // reads that file back, so the dialog below starts with three entries.
        TProduktOppsettListe three(files.fileName());
        three.deleteProdukt(three[3].ID());
        three.save();
        live->load();
    }
    ASSERT_EQ(live->count(), 3u);
    const int32_t first = (*live)[0].ID();
    TFormProduktKonfig dlg(setup());
    TFrameProdCfgItem& e = dlg.list().getItem(0);
    // Nei keeps it.
    boxes.next = {QMessageBox::No, QMessageBox::Yes};
    e.btnDelete->click();
    EXPECT_EQ(dlg.list().count(), 3u);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].caption, "Advarsel!");
    // The question opens with the quoted product name, read from the live list before the delete.
    EXPECT_TRUE(boxes.shown[0].text.startsWith("'Slette oppsettet for " + QString::fromStdU16String((*live)[0].beskrivelse()) + "?'"))
        << boxes.shown[0].text.toStdString();
    // The question tells what happens to the product's cases.
    EXPECT_TRUE(boxes.shown[0].text.contains("Saker som er lagret med dette produktet")) << boxes.shown[0].text.toStdString();
    e.btnDelete->click();
    ASSERT_EQ(dlg.list().count(), 2u);
    // The deleted ID is gone from the draft. The former second entry is now first, with its move
    // buttons recomputed for two rows.
    EXPECT_EQ(dlg.list().draft().itemById(first), nullptr);
    EXPECT_EQ(dlg.list().draft().count(), 2u);
    EXPECT_EQ(dlg.list().getItem(0).productID(), (*live)[1].ID());
    EXPECT_FALSE(dlg.list().getItem(0).btnMoveUp->isEnabled());
    EXPECT_TRUE(dlg.list().getItem(0).btnMoveDown->isEnabled());
    EXPECT_TRUE(dlg.list().getItem(1).btnMoveUp->isEnabled());
    EXPECT_FALSE(dlg.list().getItem(1).btnMoveDown->isEnabled());
    // Deleting the rest shows the label.
    boxes.otherwise = QMessageBox::Yes;
    dlg.list().getItem(0).btnDelete->click();
    dlg.list().getItem(0).btnDelete->click();
    EXPECT_EQ(dlg.list().count(), 0u);
    // An empty draft shows the no-products label.
    EXPECT_FALSE(dlg.laIngenProdukter->isHidden());
}

TEST_F(ProduktKonfig, QuotesInTheProductNameAreDoubledInTheDeleteQuestion) {
    {
        TProduktOppsettListe l(files.fileName());
        // Single quotes inside the name are written twice within the quoted question.
        l[0].setBeskrivelse(u"Bankens 'beste' lån");
        l.save();
    }
    TFormProduktKonfig dlg(setup());
    boxes.next = {QMessageBox::No};
    dlg.list().getItem(0).btnDelete->click();
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_TRUE(boxes.shown[0].text.startsWith("'Slette oppsettet for Bankens ''beste'' lån?'"));
}

TEST_F(ProduktKonfig, NewProductsFromTemplatesAndBlank) {
    TFormProduktKonfig dlg(setup());
    // The first shipped product, an installment loan, is used as a template further down.
    const mirvo::ui::config::TProduktOppsett& annuitet = dlg.list().draft()[0];
    // Of group 2 without a template: no windows, the group's report list.
    whenModal<TFormNyttProdukt>([](TFormNyttProdukt& d) {
        EXPECT_EQ(d.windowTitle(), "Mirvo  -  Opprett nytt produkt");
        EXPECT_EQ(d.cbMal->itemText(0), "Ingen (start med blankt oppsett)");
        d.edProduktnavn->setText("Byggekreditt");
        // Choosing the framework-credit group changes which templates the combo offers, while the
        // blank choice stays selected.
        d.rbRammekreditt->setChecked(true);
        // The templates follow the group: the shipped framework credit only.
        EXPECT_EQ(d.cbMal->count(), 3);
        EXPECT_EQ(d.cbMal->currentIndex(), 0);
        d.btnOK->click();
    });
    dlg.btnNyttProdukt->click();
    // The four shipped products plus the new one.
    ASSERT_EQ(dlg.list().count(), 5u);
    const mirvo::ui::config::TProduktOppsett& blank = dlg.list().draft()[4];
    EXPECT_EQ(blank.beskrivelse(), u"Byggekreditt");
    EXPECT_EQ(blank.produktgruppe(), TProduktGruppe::pgRammelaan);
    // A blank product gets no input windows but does get its group's standard report list.
    EXPECT_EQ(blank.inputOppsettListe().count(), 0u);
    EXPECT_GE(blank.rapportOppsettListe().indexOf(u"StdRapport"), 0);
    EXPECT_EQ(dlg.list().getItem(4).txProduktBeskr->text(), "Byggekreditt");
    // The new ID follows the four shipped ones.
    EXPECT_EQ(blank.ID(), 5);
    // From a template of its own group: the template's windows and lists.
    whenModal<TFormNyttProdukt>([&](TFormNyttProdukt& d) {
        d.edProduktnavn->setText("Grønt lån");
        // The template is picked by the product ID stored as item data, not by its position in the
        // combo.
        d.cbMal->setCurrentIndex(d.cbMal->findData(annuitet.ID()));
        d.btnOK->click();
    });
    dlg.btnNyttProdukt->click();
    ASSERT_EQ(dlg.list().count(), 6u);
    const mirvo::ui::config::TProduktOppsett& copy = dlg.list().draft()[5];
    EXPECT_EQ(copy.beskrivelse(), u"Grønt lån");
    EXPECT_EQ(copy.produktgruppe(), TProduktGruppe::pgNedbetlaan);
    // The copy carries the template's group, its input windows with their fields, and its report
    // lists.
    ASSERT_EQ(copy.inputOppsettListe().count(), annuitet.inputOppsettListe().count());
    EXPECT_EQ(copy.inputOppsettListe()[0].count(), annuitet.inputOppsettListe()[0].count());
    EXPECT_EQ(copy.rapportOppsettListe().count(), annuitet.rapportOppsettListe().count());
    // Avbryt adds nothing.
    whenModal<TFormNyttProdukt>([](TFormNyttProdukt& d) { d.btnCancel->click(); });
    dlg.btnNyttProdukt->click();
    EXPECT_EQ(dlg.list().count(), 6u);
    // Saved and read again, both are there.
    ASSERT_TRUE(dlg.saveAndActivate());
    EXPECT_EQ(names(*live).back(), u"Grønt lån");
    EXPECT_EQ(live->itemById(5)->produktgruppe(), TProduktGruppe::pgRammelaan);
    EXPECT_TRUE(files.standardUntouched());
}

TEST_F(ProduktKonfig, ANewProductNeedsAName) {
    TProduktOppsettListe draft(files.fileName());
    TFormNyttProdukt d(draft);
    d.show();
    // A name made only of blanks counts as missing: OK keeps the dialog open and warns once.
    d.edProduktnavn->setText("   ");
    d.btnOK->click();
    EXPECT_TRUE(d.isVisible());
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].caption, "Advarsel!");
    EXPECT_EQ(boxes.shown[0].text, "Produktnavn må være gitt!");
    EXPECT_EQ(d.edProduktnavn->maxLength(), 30);
    QTest::keyClick(&d, Qt::Key_Escape);
    EXPECT_FALSE(d.isVisible());
}

TEST_F(ProduktKonfig, KonfigurerMenusFollowTheGroup) {
    // Joins the menu keys of a group. The installment group has seven keys, the framework group
    // two, and no group only the rename key.
    auto keys = [](TProduktGruppe g) {
        std::u16string k;
        for (auto& [key, caption] : konfigurerMenu(g)) k += key;
        return k;
    };
    EXPECT_EQ(keys(TProduktGruppe::pgNedbetlaan), u"#INFMVT");
    EXPECT_EQ(keys(TProduktGruppe::pgRammelaan), u"#IB");
    EXPECT_EQ(keys(TProduktGruppe::pgNone), u"#");
    TFormProduktKonfig dlg(setup());
    dlg.show();
    // Row 3 is the framework credit, so its menu lists rename plus that group's two entries.
    dlg.list().getItem(3).btnKonfigurer->click();
    QMenu* menu = dlg.konfigurerMenuWidget();
    ASSERT_NE(menu, nullptr);
    QStringList captions;
    for (QAction* a : menu->actions()) captions << a->text();
    EXPECT_EQ(captions, (QStringList{"Produktnavn", "Inputskjermbilde", "Beregning"}));
    menu->close();
}

TEST_F(ProduktKonfig, RenamingThroughTheMenu) {
    TFormProduktKonfig dlg(setup());
    dlg.show();
    dlg.list().getItem(0).btnKonfigurer->click();
    ASSERT_NE(dlg.konfigurerMenuWidget(), nullptr);
    whenModal<TFormName>([](TFormName& d) {
        EXPECT_EQ(d.windowTitle(), "Mirvo - Endre produktnavn");
        EXPECT_EQ(d.edNaavaerende->text(), d.edNyttNavn->text());
        EXPECT_TRUE(d.edNaavaerende->isReadOnly());
        d.edNyttNavn->setText("Fastrentelån");
        d.btnOK->click();
    });
    // The menu entry's handler runs queued, once the menu is closed.
    dlg.konfigurerMenuWidget()->findChild<QAction*>("miKonfigurerNavn")->trigger();
    // QTRY_COMPARE spins the event loop until the queued rename has run. After that the draft
    // holds the new name and counts as changed.
    QTRY_COMPARE(dlg.list().getItem(0).txProduktBeskr->text(), QStringLiteral("Fastrentelån"));
    EXPECT_EQ(dlg.list().draft()[0].beskrivelse(), u"Fastrentelån");
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_TRUE(dlg.list().draft().isChanged());
}

// While "Nytt produkt" or a "Konfigurer" dialog is open the product
// dialog steps aside; afterwards it is back, modal, with the draft kept.
TEST_F(ProduktKonfig, TheProductDialogIsHiddenWhileItsSubDialogsAreOpen) {
    TFormProduktKonfig dlg(setup());
    std::vector<std::string> seen;
    // back registers a handler for the product dialog's next modal loop, which runs once a
    // sub-dialog has closed. It checks that this is the same dialog, visible again, and then runs
    // the next step.
    auto back = [&](const char* step, std::function<void(TFormProduktKonfig&)> next) {
        whenModal<TFormProduktKonfig>([&, step, next](TFormProduktKonfig& d) {
            EXPECT_EQ(&d, &dlg) << step;
            EXPECT_TRUE(d.isVisible()) << step;
            seen.push_back(std::string("tilbake etter ") + step);
            next(d);
        });
    };
    // The outer handler fires once exec below starts the dialog's loop. Each step opens a
    // sub-dialog whose handler records whether the product dialog was visible under it.
    whenModal<TFormProduktKonfig>([&](TFormProduktKonfig& d) {
        whenModal<TFormNyttProdukt>([&](TFormNyttProdukt& n) {
            seen.push_back(d.isVisible() ? "synlig under Nytt produkt" : "skjult under Nytt produkt");
            n.btnCancel->click();
        });
        d.btnNyttProdukt->click();
        back("Nytt produkt", [&](TFormProduktKonfig& d2) {
            whenModal<TFormName>([&](TFormName& n) {
                seen.push_back(d2.isVisible() ? "synlig under Produktnavn" : "skjult under Produktnavn");
                n.edNyttNavn->setText("Fastrentelån");
                n.btnOK->click();
            });
            // Key # opens the rename dialog for row 0, and key N opens the key-figure visibility
            // dialog.
            d2.list().konfigurerMenuClick(d2.list().getItem(0), u'#');
            back("Produktnavn", [&](TFormProduktKonfig& d3) {
                whenModal<TFormCalcFieldsCfg>([&](TFormCalcFieldsCfg& c) {
                    seen.push_back(d3.isVisible() ? "synlig under Nøkkeltall" : "skjult under Nøkkeltall");
                    c.btnOK->click();
                });
                d3.list().konfigurerMenuClick(d3.list().getItem(0), u'N');
                back("Nøkkeltall", [&](TFormProduktKonfig& d4) {
                    EXPECT_EQ(d4.list().getItem(0).txProduktBeskr->text(), QStringLiteral("Fastrentelån"));
                    // The rename has changed the draft, so reject asks first; No drops the draft
                    // and the dialog closes rejected.
                    boxes.next = {QMessageBox::No};
                    d4.reject();
                });
            });
        });
    });
    EXPECT_EQ(dlg.exec(), QDialog::Rejected);
    // Each sub-dialog saw the product dialog hidden, and the dialog came back after each one, in
    // this order.
    EXPECT_EQ(seen, (std::vector<std::string>{"skjult under Nytt produkt", "tilbake etter Nytt produkt",
                                              "skjult under Produktnavn", "tilbake etter Produktnavn",
                                              "skjult under Nøkkeltall", "tilbake etter Nøkkeltall"}));
    EXPECT_FALSE(dlg.isVisible());
}

TEST_F(ProduktKonfig, VisibilityDialogWritesOnlyTheOfferedColumns) {
    TProduktOppsettListe draft(files.fileName());
    auto& lists = draft[0].rapportOppsettListe();
    // Key M edits this list, as the call below shows.
    auto& list = lists.itemByID(u"RentemrgForløp");
    ASSERT_GT(list.count(), 1u);
    // The flags are read before the draft's change flags are cleared, so the only change is the
    // one made in the dialog.
    const bool mini0 = list[0].visibleInMiniView(), std0 = list[0].visibleInStdView();
    draft.clearChangeFlags();
    whenModal<TFormCalcFieldsCfg>([&](TFormCalcFieldsCfg& d) {
        EXPECT_EQ(d.windowTitle(), "Mirvo konfigurering -  Rentebufferforløp");
        ASSERT_EQ(d.frameList->rows().size(), list.count());
        EXPECT_EQ(d.frameList->rows()[0].panel->objectName(), "calcItem0");
        // For this list the mini-view column is shown disabled, while the standard and print
        // columns stay enabled.
        EXPECT_FALSE(d.findChild<QLabel*>("laMini")->isEnabled());
        EXPECT_TRUE(d.findChild<QLabel*>("laStd")->isEnabled());
        for (const auto& r : d.frameList->rows()) {
            EXPECT_FALSE(r.mini->isEnabled());
            EXPECT_TRUE(r.std->isEnabled());
            EXPECT_TRUE(r.print->isEnabled());
        }
        d.frameList->rows()[0].std->setChecked(!std0);
        d.btnOK->click();
    });
    // editRapportOppsett returns true when the key names a list. Only the standard flag of row 0
    // changes, and the draft counts as changed.
    EXPECT_TRUE(editRapportOppsett(nullptr, u'M', lists, false));
    EXPECT_EQ(list[0].visibleInStdView(), !std0);
    EXPECT_EQ(list[0].visibleInMiniView(), mini0);
    EXPECT_TRUE(draft.isChanged());
    // OK without a change marks nothing; an unknown key opens nothing.
    draft.clearChangeFlags();
    whenModal<TFormCalcFieldsCfg>([](TFormCalcFieldsCfg& d) { d.btnOK->click(); });
    EXPECT_TRUE(editRapportOppsett(nullptr, u'N', lists, false));
    EXPECT_FALSE(draft.isChanged());
    // An unknown key opens no dialog and returns false.
    EXPECT_FALSE(editRapportOppsett(nullptr, u'X', lists, false));
}

TEST_F(ProduktKonfig, AMissingReportListIsAddedEmpty) {
    TProduktOppsettListe draft(files.fileName());
    auto& lists = draft[0].rapportOppsettListe();
    const size_t before = lists.count();
    // Removes the list that key V edits. Opening it adds an empty list back, so the count returns
    // to its earlier value.
    lists.deleteItem(lists.itemByID(u"NåverdiForløp"));
    whenModal<TFormCalcFieldsCfg>([](TFormCalcFieldsCfg& d) {
        EXPECT_TRUE(d.frameList->rows().empty());
        d.btnOK->click();
    });
    EXPECT_TRUE(editRapportOppsett(nullptr, u'V', lists, false));
    EXPECT_EQ(lists.count(), before);
}

TEST_F(ProduktKonfig, ReadOnlyShowsEverythingAndChangesNothing) {
    TFormProduktKonfig dlg(setup(true));
    dlg.show();
    for (size_t i = 0; i < dlg.list().count(); ++i) {
        TFrameProdCfgItem& e = dlg.list().getItem(i);
        EXPECT_TRUE(e.btnKonfigurer->isEnabled());
        // Read-only: configure stays usable for looking, while moving and deleting are off and new
        // products cannot be created.
        EXPECT_FALSE(e.btnMoveUp->isEnabled());
        EXPECT_FALSE(e.btnMoveDown->isEnabled());
        EXPECT_FALSE(e.btnDelete->isEnabled());
    }
    EXPECT_TRUE(dlg.btnFellesKonfigurer->isEnabled());
    EXPECT_FALSE(dlg.btnNyttProdukt->isVisible());
    auto* banner = dlg.findChild<QLabel*>("pnSkrivebeskyttet");
    ASSERT_NE(banner, nullptr);
    EXPECT_TRUE(banner->isVisible());
    EXPECT_EQ(banner->text(), "Skrivebeskyttet");
    // The banner is 120 pixels wide, as in the stand-alone banner test below.
    EXPECT_EQ(banner->width(), 120);
    // The sub-dialogs open to look; their edits are locked.
    whenModal<TFormName>([](TFormName& d) {
        EXPECT_FALSE(d.pnEdit->isEnabled());
        EXPECT_FALSE(d.btnOK->isVisible());
        d.findChild<QPushButton*>("btnLukk")->click();
    });
    // Each whenModal is set up before the call that opens its dialog, because that call blocks
    // until the dialog closes.
    dlg.list().konfigurerMenuClick(dlg.list().getItem(0), u'#');
    whenModal<TFormCalcFieldsCfg>([](TFormCalcFieldsCfg& d) {
        EXPECT_FALSE(d.frameList->isEnabled());
        QTest::keyClick(&d, Qt::Key_Escape);
    });
    dlg.list().konfigurerMenuClick(dlg.list().getItem(0), u'N');
    // Opening the framework credit's windows adds nothing to the draft.
    whenModal<QDialog>([](QDialog& d) { d.reject(); });
    dlg.list().konfigurerMenuClick(dlg.list().getItem(3), u'I');
    EXPECT_FALSE(dlg.list().draft().isChanged());
    dlg.findChild<QPushButton*>("btnLukk")->click();
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_TRUE(boxes.shown.empty());
    // Closing with Lukk asks nothing and writes no custom file.
    EXPECT_FALSE(std::filesystem::exists(files.custom()));
}

TEST_F(ProduktKonfig, AFailedSaveKeepsTheDialogAndTheFiles) {
    TFormProduktKonfig dlg(setup());
    // Two fields of one window with the same ID cannot be saved.
    auto& window = dlg.list().draft()[0].inputOppsettListe()[0];
    // A new alternative list in the first input window gets two fields whose IDs differ only in
    // case.
    auto& place = window.addInputAltListe();
    place.add().setID(u"LBELOP");
    place.add().setID(u"lbelop");
    dlg.show();
    // saveAndActivate reports the failure as false, keeps the dialog open and shows one box naming
    // the repeated field.
    EXPECT_FALSE(dlg.saveAndActivate());
    EXPECT_TRUE(dlg.isVisible());
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_TRUE(boxes.shown[0].text.contains("Multiple instanser av felt")) << boxes.shown[0].text.toStdString();
    EXPECT_FALSE(std::filesystem::exists(files.custom()));
    // No override cursor is left behind after the failed save.
    EXPECT_FALSE(QApplication::overrideCursor());
}

TEST_F(ProduktKonfig, AnUnreadableFileKeepsTheDialogClosed) {
    // A truncated custom file makes the dialog's constructor throw, so there is no dialog to show.
    test::writeBytes(files.custom(), "<?xml version=\"1.0\"?><Oppsett><Produkt ID=\"1\">");
    EXPECT_THROW(TFormProduktKonfig dlg(setup()), mirvo::utils::EKavelin);
}

TEST_F(ProduktKonfig, EditProdCfgMarksTheServerCopyOutOfDateAfterASave) {
    // Admin mode: no prompt, the state is recorded.
    whenModal<TFormProduktKonfig>([](TFormProduktKonfig& d) {
        d.list().getItem(1).btnMoveUp->click();
        d.saveAndActivate();
    });
    // editProdCfg runs the dialog modally and returns true after a save. In Admin mode it calls
    // markNotSaved once without asking anything.
    EXPECT_TRUE(editProdCfg(nullptr, setup()));
    EXPECT_EQ(notSaved, 1);
    // A dialog closed without a save: no state change.
    whenModal<TFormProduktKonfig>([](TFormProduktKonfig& d) { d.reject(); });
    // A rejected dialog returns false and leaves the counter at 1.
    EXPECT_FALSE(editProdCfg(nullptr, setup()));
    EXPECT_EQ(notSaved, 1);
    // User modes: the registration prompt; "Registrer senere" marks it too.
    TProdCfgSetup user = setup();
    user.appMode = mirvo::ui::settings::TAppMode::Normal;
    whenModal<TFormProduktKonfig>([](TFormProduktKonfig& d) {
        d.list().getItem(1).btnMoveUp->click();
        // In Normal mode the save opens the registration prompt. Choosing to register later still
        // counts as not saved.
        whenModal<TFormRegCfg>([](TFormRegCfg& r) {
            EXPECT_EQ(r.windowTitle(), "Mirvo  -  Registrer konfigurasjon");
            r.btnRegistrerSenere->click();
        });
        d.saveAndActivate();
    });
    EXPECT_TRUE(editProdCfg(nullptr, user));
    EXPECT_EQ(notSaved, 2);
}

TEST_F(ProduktKonfig, TheModalDialogSurvivesItsSubDialogs) {
    // Through exec, as the program runs it: rename, then the input windows,
    // then a new product; the draft collects all of it and is saved once.
    whenModal<TFormProduktKonfig>([](TFormProduktKonfig& d) {
        whenModal<TFormName>([](TFormName& n) {
            n.edNyttNavn->setText("Fastrentelån");
            n.btnOK->click();
        });
        // The rename runs first and blocks until its dialog closes.
        d.list().konfigurerMenuClick(d.list().getItem(0), u'#');
        // Stepped aside for the sub-dialog; back when its loop runs again.
        EXPECT_FALSE(d.isVisible());
        whenModal<TFormInputOppsett>([](TFormInputOppsett& editor) {
            EXPECT_EQ(editor.objectName(), "TFormNblnInputOppsett");
            editor.reject();
        });
        d.list().konfigurerMenuClick(d.list().getItem(1), u'I');
        // Saved later, from the dialog's own loop, which must still run.
        QTimer::singleShot(20, &d, [&d] { d.saveAndActivate(); });
    });
    // Only one save happens, from the timer inside the dialog's loop. Both the live list and a
    // list read from file show the rename.
    EXPECT_TRUE(editProdCfg(nullptr, setup()));
    EXPECT_EQ(names(*live)[0], u"Fastrentelån");
    EXPECT_EQ(names(TProduktOppsettListe(files.fileName()))[0], u"Fastrentelån");
}

TEST_F(ProduktKonfig, TheCommonConfigurationHasItsFourReportLists) {
    TFormProduktKonfig dlg(setup());
    dlg.show();
    dlg.btnFellesKonfigurer->click();
    ASSERT_NE(dlg.konfigurerMenuWidget(), nullptr);
    QStringList captions;
    for (QAction* a : dlg.konfigurerMenuWidget()->actions()) captions << a->text();
    // The common configuration's menu offers its four report lists, with one entry each.
    EXPECT_EQ(captions, (QStringList{"Nøkkeltallsberegninger", "Nedbetalingsplan", "Nåverdiforløp", "Rentebufferforløp"}));
    dlg.konfigurerMenuWidget()->close();
    // The common configuration's own list is edited, in the draft.
    auto& keys = dlg.list().draft().common().rapportOppsettListe().itemByID(u"Nøkkeltall");
    ASSERT_GT(keys.count(), 0u);
    const bool print = keys[0].visibleInPrint();
    // Toggling print for the first key figure and pressing OK changes the draft's common list, and
    // saving carries the change into the live list.
    whenModal<TFormCalcFieldsCfg>([](TFormCalcFieldsCfg& d) {
        EXPECT_EQ(d.windowTitle(), "Mirvo konfigurering -  Nøkkeltallsberegning");
        d.frameList->rows()[0].print->toggle();
        d.btnOK->click();
    });
    // N is the key for the key-figure list in the common menu.
    dlg.fellesMenuClick(u'N');
    EXPECT_EQ(keys[0].visibleInPrint(), !print);
    ASSERT_TRUE(dlg.saveAndActivate());
    EXPECT_EQ(live->common().rapportOppsettListe().itemByID(u"Nøkkeltall")[0].visibleInPrint(), !print);
}

TEST_F(ProduktKonfig, EveryDialogClosesWithEscape) {
    TProduktOppsettListe draft(files.fileName());
    // One maker per dialog type, including the read-only and editor variants. Each dialog is built
    // fresh, shown and sent Escape.
    std::vector<std::function<std::unique_ptr<QDialog>()>> makers = {
        [&] { return std::make_unique<TFormProduktKonfig>(setup()); },
        [&] { return std::make_unique<TFormProduktKonfig>(setup(true)); },
        [&] { return std::make_unique<TFormNyttProdukt>(draft); },
        [&] { return std::make_unique<TFormName>(draft[0], false); },
        [&] { return std::make_unique<TFormCalcFieldsCfg>(u"Beregning", draft[3].rapportOppsettListe()[0], cvAll, false); },
        [&] { return std::make_unique<TFormRegCfg>(); },
        [&] { return std::make_unique<TFormCfgLoad>(0, true); },
        [&] { return std::make_unique<TFormInputOppsett>(draft[0], TFormInputOppsett::TSetup{}); },
        [&] { return std::make_unique<TFormInputOppsett>(draft[3], TFormInputOppsett::TSetup{true, {}}); },
        [&] { return std::make_unique<TFormInsertElement>(u"NBLN", u"Initial", test::dataFile("AvailableFields.xml")); },
        [&] { return std::make_unique<TFormDeleteElement>("a", "a / b"); },
    };
    for (auto& make : makers) {
        std::unique_ptr<QDialog> d = make();
        d->show();
        QTest::keyClick(d.get(), Qt::Key_Escape);
        EXPECT_FALSE(d->isVisible()) << d->objectName().toStdString();
    }
    // Escape raised no question for any of the dialogs.
    EXPECT_TRUE(boxes.shown.empty());
}

// ---- server dialogs

struct CfgServerDialogs : ::testing::Test {
    test::WidgetsApp app;
    TAnswers boxes;
    // The transfer functions are process-wide, so each test resets them on teardown.
    ~CfgServerDialogs() override { setCfgTransfer({}); }
};

TEST_F(CfgServerDialogs, WithoutTheServerUnitTheTransfersReportThatItIsNotSetUp) {
    int marked = 0;
    whenModal<TFormRegCfg>([](TFormRegCfg& r) { r.btnRegistrerNaa->click(); });
    // With no transfer set, registering now fails, marks the configuration not saved and shows the
    // not-set-up text.
    EXPECT_FALSE(askRegisterCfg(nullptr, {[&] { ++marked; }}));
    EXPECT_EQ(marked, 1);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text.toStdU16String(), cfgServerNotSetUpText());
    whenModal<TFormCfgLoad>([](TFormCfgLoad& d) {
        d.edID->setText("123456");
        d.btnLastNed->click();
    });
    // A valid six-digit ID still fails to restore for the same reason, with a second box.
    EXPECT_FALSE(askRestoreCfg(nullptr, 0, true));
    EXPECT_EQ(boxes.shown.size(), 2u);
}

TEST_F(CfgServerDialogs, RegistrationRunsTheBackup) {
    int backups = 0, marked = 0;
    // The box says what happened under the transfer's own title.
    setCfgTransfer({[&] {
                        ++backups;
                        return mng::TCfgMessage{u"Ny konfigurasjons-ID er tildelt!", u"ID: 123456"};
                    },
                    {}, {}});
    whenModal<TFormRegCfg>([](TFormRegCfg& r) { r.btnRegistrerNaa->click(); });
    EXPECT_TRUE(askRegisterCfg(nullptr, {[&] { ++marked; }}));
    EXPECT_EQ(backups, 1);
    // A successful backup does not call markNotSaved, and the box takes its caption and text from
    // the backup's message.
    EXPECT_EQ(marked, 0);
    EXPECT_EQ(boxes.shown.back().caption, "Ny konfigurasjons-ID er tildelt!");
    EXPECT_EQ(boxes.lastText(), "ID: 123456");
    // A failed backup is reported, under the failure's title when it has
    // one, and marks the configuration not saved.
    setCfgTransfer({[]() -> mng::TCfgMessage { throw mng::ECfgStore(u"Feil oppstått!", u"Får ikke kontakt med serveren"); },
                    {}, {}});
    whenModal<TFormRegCfg>([](TFormRegCfg& r) { r.btnRegistrerNaa->click(); });
    // An ECfgStore failure returns false, calls markNotSaved, and shows the failure's own title
    // and text.
    EXPECT_FALSE(askRegisterCfg(nullptr, {[&] { ++marked; }}));
    EXPECT_EQ(marked, 1);
    EXPECT_EQ(boxes.shown.back().caption, "Feil oppstått!");
    EXPECT_EQ(boxes.lastText(), "Får ikke kontakt med serveren");
    setCfgTransfer({[]() -> mng::TCfgMessage { throw mirvo::utils::EKavelin(u"Ukjent feil"); }, {}, {}});
    whenModal<TFormRegCfg>([](TFormRegCfg& r) { r.btnRegistrerNaa->click(); });
    EXPECT_FALSE(askRegisterCfg(nullptr, {[&] { ++marked; }}));
    // Any other exception is shown under the program's default caption and also marks the
    // configuration not saved.
    EXPECT_EQ(boxes.shown.back().caption, "Mirvo");
    EXPECT_EQ(marked, 2);
    // Escape is "Registrer senere".
    whenModal<TFormRegCfg>([](TFormRegCfg& r) { QTest::keyClick(&r, Qt::Key_Escape); });
    // Escape in the prompt counts as registering later: the call returns false and the counter
    // goes up by one.
    EXPECT_FALSE(askRegisterCfg(nullptr, {[&] { ++marked; }}));
    EXPECT_EQ(marked, 3);
}

TEST_F(CfgServerDialogs, RestoreChecksTheIdAndPassesItOn) {
    std::vector<int32_t> restored;
    int resets = 0;
    // Only restore and reset are set. The test records which ID is restored and how often the
    // standard reset runs.
    setCfgTransfer({{}, [&](int32_t id) { restored.push_back(id); return mng::TCfgMessage(); },
                    [&] { ++resets; return mng::TCfgMessage(); }});
    {
        TFormCfgLoad d(0, true);
        d.show();
        EXPECT_EQ(d.windowTitle(), "Mirvo  -  Hent konfigurasjon");
        // With configuration ID 0 the standard choice is disabled.
        EXPECT_FALSE(d.rbStandardKonfig->isEnabled());
        EXPECT_EQ(d.edID->maxLength(), 6);
        // An empty ID and a four-digit ID each keep the dialog open with their own warning.
        d.btnLastNed->click();
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(boxes.shown.back().caption, "ID mangler!");
        EXPECT_EQ(boxes.shown.back().text, "ID må fylles ut! Kontakt Kavelin om du har mistet ID'en.");
        d.edID->setText("1234");
        d.btnLastNed->click();
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(boxes.shown.back().caption, "Feil ID");
        EXPECT_EQ(boxes.shown.back().text, "ID skal være angitt med 6 siffer!");
        // Letters are not taken.
        d.edID->clear();
        // The field takes digits only, so typed letters are dropped.
        QTest::keyClicks(d.edID, "12ab3");
        EXPECT_EQ(d.edID->text(), "123");
    }
    whenModal<TFormCfgLoad>([](TFormCfgLoad& d) {
        d.edID->setText("004711");
        d.btnLastNed->click();
    });
    EXPECT_TRUE(askRestoreCfg(nullptr, 0, true));
    // The six-digit text with leading zeros is passed on as the number 4711.
    EXPECT_EQ(restored, (std::vector<int32_t>{4711}));
    // The standard configuration, offered for a bank with its own one; the
    // ID is hidden then.
    whenModal<TFormCfgLoad>([](TFormCfgLoad& d) {
        ASSERT_TRUE(d.rbStandardKonfig->isEnabled());
        d.rbStandardKonfig->setChecked(true);
        EXPECT_FALSE(d.edID->isVisible());
        d.btnLastNed->click();
    });
    // With an own configuration ID the standard choice is enabled. Choosing it hides the ID field
    // and runs the reset instead of a restore.
    EXPECT_TRUE(askRestoreCfg(nullptr, 4711, true));
    EXPECT_EQ(resets, 1);
    whenModal<TFormCfgLoad>([](TFormCfgLoad& d) { QTest::keyClick(&d, Qt::Key_Escape); });
    // Escape cancels: the call returns false and no reset runs.
    EXPECT_FALSE(askRestoreCfg(nullptr, 0, false));
    EXPECT_EQ(resets, 1);
}

TEST(ReadOnlyBanner, ReplacesTheButtonRowAndCloses) {
    test::WidgetsApp app;
    // Both placements are checked on the same kind of dialog: a row with OK and Avbryt inside a
    // vertical layout.
    for (TBannerPlacement placement : {TBannerPlacement::bpCentred, TBannerPlacement::bpRowLayout}) {
        QDialog d;
        auto* row = new QWidget(&d);
        auto* h = new QHBoxLayout(row);
        auto* ok = new QPushButton("OK", row);
        auto* cancel = new QPushButton("Avbryt", row);
        h->addWidget(ok);
        h->addWidget(cancel);
        auto* l = new QVBoxLayout(&d);
        l->addWidget(row);
        // The banner hides the row's buttons and returns the close button it adds in their place.
        QPushButton* close = showReadOnlyBanner(row, placement);
        d.show();
        EXPECT_FALSE(ok->isVisible());
        EXPECT_FALSE(cancel->isVisible());
        auto* banner = row->findChild<QLabel*>("pnSkrivebeskyttet");
        ASSERT_NE(banner, nullptr);
        EXPECT_EQ(banner->text(), "Skrivebeskyttet");
        EXPECT_EQ(banner->width(), 120);
        // The banner is as tall as a normal button.
        EXPECT_EQ(banner->height(), ok->sizeHint().height());
        EXPECT_EQ(close->text(), "Lukk");
        if (placement == TBannerPlacement::bpCentred) {
            // right() is left + width - 1, so subtracting 1 more gives the pixel gap: 20 between
            // the banner and the close button when centred.
            EXPECT_EQ(close->geometry().left() - banner->geometry().right() - 1, 20);
        }
        // Return triggers the close button, which rejects the dialog.
        QTest::keyClick(&d, Qt::Key_Return);
        EXPECT_FALSE(d.isVisible());
        EXPECT_EQ(d.result(), QDialog::Rejected);
    }
}

// ---- the main window

struct ProduktKonfigMainWindow : ProduktKonfig {
    // Removes the configuration that this fixture's tests install, so later tests load the shipped
    // one again.
    ~ProduktKonfigMainWindow() override { mirvo::ui::config::installProduktOppsett(nullptr); }
};

TEST_F(ProduktKonfigMainWindow, TheProductMenuAndTheCaseFollowASavedConfiguration) {
    // The main window uses the installed configuration, read here from the test's copy, so a save
    // through the dialog reaches the window's menus.
    mirvo::ui::config::installProduktOppsett(std::make_unique<TProduktOppsettListe>(files.fileName()));
    auto h = test::makeMainWindow();
    mirvo::main::TformMain& w = *h->window;
    EXPECT_TRUE(w.action("actionOppsettTilpassProdukter")->isEnabled());
    TProdCfgSetup s = setup();
    // The dialog must activate into the list the window uses, not into the fixture's own live
    // list.
    s.live = &mirvo::ui::config::produktOppsett();
    const auto before = names(mirvo::ui::config::produktOppsett());
    whenModal<TFormProduktKonfig>([](TFormProduktKonfig& d) {
        d.list().getItem(1).btnMoveUp->click();
        d.saveAndActivate();
    });
    ASSERT_TRUE(w.tilpassProdukter(s));
    // Product menu entries are numbered from 1 and follow the new order.
    EXPECT_EQ(w.action("actionOppsettProdukt1")->text().toStdU16String(), before[1]);
    EXPECT_EQ(w.action("actionOppsettProdukt2")->text().toStdU16String(), before[0]);
    // A case saved now still opens after the next change of the list.
    const std::filesystem::path saved = files.dir / "sak.mvs";
    ASSERT_TRUE(w.saveTo(saved));
    // A product deleted under an open case: the case keeps working.
    const int32_t used = w.sak().getItem(0).productID();
    whenModal<TFormProduktKonfig>([&](TFormProduktKonfig& d) {
        // Deletes the product of the open case's first loan directly in the draft, so no question
        // box appears.
        d.list().draft().deleteProdukt(used);
        d.saveAndActivate();
    });
    // Whatever the window reports about the removed product is answered with OK.
    boxes.otherwise = QMessageBox::Ok;
    EXPECT_TRUE(w.tilpassProdukter(s));
    EXPECT_EQ(mirvo::ui::config::produktOppsett().itemById(used), nullptr);
    // The loan list and the case keep the same number of loans.
    EXPECT_EQ(w.laanList().count(), int(w.sak().count()));
    // Its saved case names the deleted product: the case file error, and
    // the window goes on.
    const size_t shownBefore = boxes.shown.size();
    // The saved case names a product that no longer exists, so reopening it brings an open-file
    // error, and the window keeps the case it already has.
    w.openCase(QString::fromStdU16String(saved.u16string()));
    ASSERT_GT(boxes.shown.size(), shownBefore);
    EXPECT_EQ(boxes.shown[shownBefore].caption, "Mirvo - Åpne fil");
    EXPECT_TRUE(boxes.shown[shownBefore].text.contains("finnes ikke")) << boxes.shown[shownBefore].text.toStdString();
    EXPECT_EQ(w.laanList().count(), int(w.sak().count()));
    EXPECT_TRUE(files.standardUntouched());
}

}  // namespace
}  // namespace mirvo::dlg
