#include "workbench/proj_props.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidgetItem>
#include <QVBoxLayout>

#include <string>

#include "platform/ui/ui_host.h"
#include "project/proj_obj.h"

namespace workbench {

namespace {

const char kNotSet[] = "<Not Set>";

std::string Text(const AString& s) { return std::string(s.View()); }

/// Multi-line edits give lone line feeds; stored descriptions keep CR LF.
std::string WithCrLf(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
        out += text[i];
    }
    return out;
}

}  // namespace

class PropertyPage : public QWidget {
public:
    explicit PropertyPage(ProjPropertySheet& sheet) : sheet_(sheet) {}
    virtual void Apply() = 0;

protected:
    void Changed() {
        if (initialised_) sheet_.SetChanged();
    }
    ProjPropertySheet& sheet_;
    bool initialised_ = false;
};

namespace {

/// A description edit without want-return: Enter presses the sheet's
/// default button, Ctrl+Enter breaks the line.
class DescriptionEdit : public QPlainTextEdit {
public:
    using QPlainTextEdit::QPlainTextEdit;

protected:
    void keyPressEvent(QKeyEvent* e) override {
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
            if (e->modifiers() & Qt::ControlModifier)
                insertPlainText(QStringLiteral("\n"));
            else
                e->ignore();  // the dialog presses its default button
            return;
        }
        QPlainTextEdit::keyPressEvent(e);
    }
};

class GeneralPage : public PropertyPage {
public:
    GeneralPage(ProjPropertySheet& sheet, ProjObj& node, QTreeWidgetItem* item, const char* label)
        : PropertyPage(sheet), node_(node), item_(item) {
        setObjectName(QStringLiteral("PPageGeneral"));
        auto* layout = new QVBoxLayout(this);
        auto* nameLabel = new QLabel(QString::fromLatin1(label));
        nameLabel->setObjectName(QStringLiteral("170"));
        layout->addWidget(nameLabel);
        name_ = new QLineEdit(ui::FromBytes(Text(node.name)));
        name_->setObjectName(QStringLiteral("119"));
        layout->addWidget(name_);
        layout->addWidget(new QLabel(QStringLiteral("Description:")));
        desc_ = new DescriptionEdit(ui::FromBytes(Text(node.desc)));
        desc_->setObjectName(QStringLiteral("172"));
        desc_->setTabChangesFocus(true);
        layout->addWidget(desc_);
        connect(name_, &QLineEdit::textChanged, [this] { Changed(); });
        connect(desc_, &QPlainTextEdit::textChanged, [this] { Changed(); });
        initialised_ = true;
    }
    void Apply() override {
        node_.desc = WithCrLf(ui::ToBytes(desc_->toPlainText())).c_str();
        node_.name = ui::ToBytes(name_->text()).c_str();
        if (item_) item_->setText(0, name_->text());
    }

private:
    ProjObj& node_;
    QTreeWidgetItem* item_;
    QLineEdit* name_;
    QPlainTextEdit* desc_;
};

class OutputPage : public PropertyPage {
public:
    OutputPage(ProjPropertySheet& sheet, ProjObj& node, ui::UiHost& host)
        : PropertyPage(sheet), node_(node) {
        setObjectName(QStringLiteral("PPageOutput"));
        auto* layout = new QVBoxLayout(this);
        defer_ = Check(layout, "184", "Use settings from &parent subsystem/project");
        layout->addWidget(new QLabel(QStringLiteral("Output Directory:")));
        browse_ = new QPushButton(QStringLiteral("&Browse..."));
        browse_->setObjectName(QStringLiteral("169"));
        layout->addWidget(browse_);
        dir_ = new QLineEdit;
        dir_->setObjectName(QStringLiteral("173"));
        layout->addWidget(dir_);
        auto* gen = new QGroupBox(QStringLiteral("Generation Options"));
        auto* genLayout = new QVBoxLayout(gen);
        files_ = Check(genLayout, "175", "Show Generated &Files");
        summary_ = Check(genLayout, "120", "Show Generation &Summary");
        hist_ = Check(genLayout, "177", "Save Generation &History");
        hist_->setVisible(false);
        unix_ = Check(genLayout, "178", "Emit &UNIX End-of-line Chars");
        layout->addWidget(gen);
        auto* debug = new QGroupBox(QStringLiteral("Debug Options"));
        trace_ = Check(new QVBoxLayout(debug), "179", "&Trace Template Lines");
        layout->addWidget(debug);

        Show(node.DeferUpward() != 0);
        defer_->setChecked(node.DeferUpward() != 0);
        if (node.TypeId() == kProjTypeProject) defer_->setEnabled(false);
        for (QCheckBox* c : {files_, summary_, hist_, unix_, trace_})
            connect(c, &QCheckBox::clicked, [this] { Changed(); });
        connect(dir_, &QLineEdit::textChanged, [this] { Changed(); });
        connect(defer_, &QCheckBox::clicked, [this](bool on) {
            Changed();
            Show(on);
        });
        connect(browse_, &QPushButton::clicked, [this, &host] {
            if (auto folder = host.ChooseFolder(this, "Output Directory")) {
                dir_->setText(ui::FromBytes(*folder));
                Changed();
            }
        });
        initialised_ = true;
    }

    void Apply() override {
        const bool defer = defer_->isChecked();
        node_.SetDeferUpward(defer ? 1 : 0);
        if (defer && node_.TypeId() != kProjTypeProject)
            return;  // the node keeps its own values for later
        node_.outDir = ui::ToBytes(dir_->text()).c_str();
        node_.traceTem = trace_->isChecked();
        node_.showSummary = summary_->isChecked();
        node_.showGenFiles = files_->isChecked();
        node_.saveHist = hist_->isChecked();
        node_.emitUnixEol = unix_->isChecked();
    }

private:
    static QCheckBox* Check(QVBoxLayout* layout, const char* id, const char* text) {
        auto* box = new QCheckBox(QString::fromLatin1(text));
        box->setObjectName(QString::fromLatin1(id));
        layout->addWidget(box);
        return box;
    }

    /// The inherited values when deferring, else the node's own.
    void Show(bool defer) {
        const bool saved = initialised_;
        initialised_ = false;
        ProjObj* from = defer && node_.parent ? node_.parent : &node_;
        const bool own = from == &node_;
        dir_->setText(ui::FromBytes(Text(own ? node_.outDir : from->EffectiveOutDir())));
        trace_->setChecked(own ? node_.traceTem : from->EffectiveTraceTem());
        summary_->setChecked(own ? node_.showSummary : from->EffectiveShowSummary());
        files_->setChecked(own ? node_.showGenFiles : from->EffectiveShowGenFiles());
        hist_->setChecked(own ? node_.saveHist : from->EffectiveSaveHist());
        unix_->setChecked(own ? node_.emitUnixEol : from->EffectiveEmitUnixEol());
        for (QWidget* w :
             std::initializer_list<QWidget*>{dir_, browse_, trace_, summary_, files_, hist_, unix_})
            w->setEnabled(!defer);
        initialised_ = saved;
    }

    ProjObj& node_;
    QCheckBox* defer_;
    QPushButton* browse_;
    QLineEdit* dir_;
    QCheckBox *files_, *summary_, *hist_, *unix_, *trace_;
};

class GenSpecPage : public PropertyPage {
public:
    GenSpecPage(ProjPropertySheet& sheet, ProjObjGenRule& rule, QTreeWidgetItem* entry, int kind,
                ui::UiHost& host)
        : PropertyPage(sheet), rule_(rule), entry_(entry), kind_(kind) {
        setObjectName(kind == 1 ? QStringLiteral("PPageGenSpecModel")
                                : QStringLiteral("PPageGenSpecTemplate"));
        auto* layout = new QVBoxLayout(this);
        path_ = new QLineEdit;
        path_->setObjectName(QStringLiteral("182"));
        layout->addWidget(new QLabel(QStringLiteral("&Filepath:")));
        layout->addWidget(path_);
        auto* select = new QPushButton(QStringLiteral("&Select File Directly..."));
        select->setObjectName(QStringLiteral("184"));
        layout->addWidget(select);
        const std::string current = Text(kind == 1 ? rule.ModelPath() : rule.TemplatePath());
        path_->setText(ui::FromBytes(current.empty() ? std::string(kNotSet) : current));
        connect(path_, &QLineEdit::textChanged, [this] { Changed(); });
        connect(select, &QPushButton::clicked, [this, &host] {
            ui::FileDialogSpec spec;
            spec.title = kind_ == 1 ? "Select Object Model..." : "Select Template...";
            spec.fileName = kind_ == 1 ? "*.dsm" : "*.tem";
            spec.filter = kind_ == 1 ? "VEXO Obj Model (*.dsm)|*.dsm|All Files (*.*)|*.*||"
                                     : "Template Files (*.tem)|*.tem|All Files (*.*)|*.*||";
            spec.mustExist = true;
            if (auto chosen = host.OpenFileName(this, spec)) {
                path_->setText(ui::FromBytes(*chosen));
                sheet_.SetChanged();
            }
        });
        initialised_ = true;
    }
    void Apply() override {
        const std::string text = ui::ToBytes(path_->text());
        if (text == kNotSet) return;
        if (kind_ == 1)
            rule_.SetModelPath(text.c_str());
        else
            rule_.SetTemplatePath(text.c_str());
        if (entry_) entry_->setText(0, path_->text());
    }

private:
    ProjObjGenRule& rule_;
    QTreeWidgetItem* entry_;
    int kind_;
    QLineEdit* path_;
};

}  // namespace

ProjPropertySheet::ProjPropertySheet(ProjObj& node, QTreeWidgetItem* item, ui::UiHost& host)
    : node_(node), tabs_(new QTabWidget) {
    const int type = node.TypeId();
    setObjectName(QStringLiteral("ProjPropertySheet"));
    const char* caption = type == kProjTypeProject     ? "Project Properties"
                          : type == kProjTypeSubsystem ? "Subsystem Properties"
                                                       : "Generation Rule Properties";
    const char* label = type == kProjTypeProject     ? "Project Name:"
                        : type == kProjTypeSubsystem ? "Subsystem Name:"
                                                     : "Generation Rule Name:";
    setWindowTitle(QString::fromLatin1(caption));
    auto add = [this](const char* title, std::function<PropertyPage*()> make) {
        tabs_->addTab(new QWidget, QString::fromLatin1(title));
        makers_.push_back(std::move(make));
        pages_.push_back(nullptr);
    };
    add("General",
        [this, &node, item, label] { return new GeneralPage(*this, node, item, label); });
    if (type == kProjTypeGenRule) {
        auto& rule = static_cast<ProjObjGenRule&>(node);
        QTreeWidgetItem* model = item && item->childCount() > 0 ? item->child(0) : nullptr;
        QTreeWidgetItem* tem = item && item->childCount() > 1 ? item->child(1) : nullptr;
        add("Model",
            [this, &rule, model, &host] { return new GenSpecPage(*this, rule, model, 1, host); });
        add("Template",
            [this, &rule, tem, &host] { return new GenSpecPage(*this, rule, tem, 2, host); });
    }
    add("Output", [this, &node, &host] { return new OutputPage(*this, node, host); });

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel |
                                         QDialogButtonBox::Apply);
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    // Apply waits for a page to report a change, and waits again once applied.
    apply_ = buttons->button(QDialogButtonBox::Apply);
    apply_->setEnabled(false);
    connect(buttons, &QDialogButtonBox::accepted, [this] {
        ApplyPages();
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, [this] { reject(); });
    connect(apply_, &QPushButton::clicked, [this] {
        ApplyPages();
        apply_->setEnabled(false);
    });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs_);
    layout->addWidget(buttons);
    connect(tabs_, &QTabWidget::currentChanged, [this](int index) { ShowPage(index); });
    ShowPage(0);
}

ProjPropertySheet::~ProjPropertySheet() = default;

void ProjPropertySheet::SetChanged() {
    changed_ = true;
    apply_->setEnabled(true);
}

void ProjPropertySheet::ShowPage(int index) {
    if (index < 0 || static_cast<size_t>(index) >= pages_.size() ||
        pages_[static_cast<size_t>(index)])
        return;
    PropertyPage* page = makers_[static_cast<size_t>(index)]();
    pages_[static_cast<size_t>(index)] = page;
    QWidget* placeholder = tabs_->widget(index);
    const QString title = tabs_->tabText(index);
    const bool blocked = tabs_->blockSignals(true);
    tabs_->removeTab(index);
    tabs_->insertTab(index, page, title);
    tabs_->setCurrentIndex(index);
    tabs_->blockSignals(blocked);
    delete placeholder;
}

void ProjPropertySheet::ApplyPages() {
    for (PropertyPage* page : pages_)
        if (page) page->Apply();
}

}  // namespace workbench
