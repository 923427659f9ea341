// Plain, check and radio lists: the rows come from the command line, and the
// chosen rows go to stdout on one line.
#include <vector>

#include <gdk/gdkkeysyms.h>
#include <glib-object.h>
#include <gtkmm/cellrenderertext.h>
#include <gtkmm/cellrenderertoggle.h>
#include <gtkmm/liststore.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/treeview.h>
#include <gtkmm/treeviewcolumn.h>

#include "dialogs/frame.h"
#include "dialogs/list.h"

namespace vyn::dialogs {

// The list columns (from 1) whose cells make a chosen row's text. The toggle
// column is never printed, so in a check or radio list the default 1 means
// the first text column: a script that gives no --print-column still learns
// which rows were chosen.
std::vector<int> printedColumns(int columnCount, bool withToggles,
                                int printColumn) {
  const int firstText = withToggles ? 2 : 1;
  if (printColumn == 0) {
    std::vector<int> all;
    for (int c = firstText; c <= columnCount; ++c)
      all.push_back(c);
    return all;
  }
  if (withToggles && printColumn == 1)
    return {firstText};
  if (printColumn >= firstText && printColumn <= columnCount)
    return {printColumn};
  return {};
}

// One separator joins the fields of a row and the rows alike.
Glib::ustring outputLine(const std::vector<RowCells> &chosen,
                         const std::vector<int> &columns,
                         const Glib::ustring &separator) {
  std::string line;
  bool first = true;
  for (const RowCells &cells : chosen) {
    if (!first)
      line += separator.raw();
    first = false;
    for (std::size_t i = 0; i < columns.size(); ++i) {
      if (i > 0)
        line += separator.raw();
      line += cells[columns[i] - 1].raw();
    }
  }
  return line;
}

namespace {

bool isOn(const Glib::ustring &cell) {
  return cell.compare("TRUE") == 0 || cell.compare("true") == 0 ||
         cell.compare("1") == 0;
}

// The model: a text model column for each text column in list order, then,
// in a check or radio list, the toggle state. textOf maps a list column to
// its text model column (null for the toggle column).
class ListColumns : public Gtk::TreeModelColumnRecord {
public:
  ListColumns(std::size_t columnCount, bool withToggles)
      : texts(withToggles ? columnCount - 1 : columnCount) {
    for (auto &text : texts)
      add(text);
    if (withToggles) {
      add(on);
      textOf.push_back(nullptr);
    }
    for (const auto &text : texts)
      textOf.push_back(&text);
  }

  std::vector<Gtk::TreeModelColumn<Glib::ustring>> texts;
  Gtk::TreeModelColumn<bool> on;
  std::vector<const Gtk::TreeModelColumn<Glib::ustring> *> textOf;
};

// The cells of one row as the toolkit's one-call insertion takes them: a
// value for every model column, borrowing the text of the cells.
class RowValues {
public:
  explicit RowValues(const ListColumns &columns)
      : values_(columns.textOf.size(), GValue{}) {
    for (std::size_t c = 0; c < values_.size(); ++c) {
      const auto *text = columns.textOf[c];
      modelColumns_.push_back(text ? text->index() : columns.on.index());
      g_value_init(&values_[c], text ? G_TYPE_STRING : G_TYPE_BOOLEAN);
    }
  }
  ~RowValues() {
    for (GValue &value : values_)
      g_value_unset(&value);
  }
  RowValues(const RowValues &) = delete;
  RowValues &operator=(const RowValues &) = delete;

  void setText(std::size_t c, const Glib::ustring &text) {
    g_value_set_static_string(&values_[c], text.c_str());
  }
  void setOn(std::size_t c, bool on) { g_value_set_boolean(&values_[c], on); }
  // The store copies the values.
  void appendTo(Gtk::ListStore &store) {
    GtkTreeIter row;
    gtk_list_store_insert_with_valuesv(store.gobj(), &row, -1,
                                       modelColumns_.data(), values_.data(),
                                       static_cast<int>(values_.size()));
  }

private:
  std::vector<int> modelColumns_;
  std::vector<GValue> values_;
};

// Whole rows only: a trailing incomplete row is dropped. A radio list keeps
// only its first row that is on. Each row is inserted whole, which is twice
// as quick for a long list as appending it and then setting its cells.
void fillRows(Gtk::ListStore &store, const ListColumns &columns,
              const Args &args) {
  const std::size_t width = columns.textOf.size();
  RowValues values(columns);
  bool onTaken = false;
  for (std::size_t first = 0; first + width <= args.rows.size();
       first += width) {
    for (std::size_t c = 0; c < width; ++c) {
      const Glib::ustring &cell = args.rows[first + c];
      if (columns.textOf[c]) {
        values.setText(c, cell);
      } else {
        const bool on = isOn(cell) && !(args.radiolist && onTaken);
        onTaken = onTaken || on;
        values.setOn(c, on);
      }
    }
    values.appendTo(store);
  }
}

RowCells cellsOf(const Gtk::TreeRow &row, const ListColumns &columns) {
  RowCells cells;
  cells.reserve(columns.textOf.size());
  for (const auto *text : columns.textOf)
    cells.push_back(text ? row.get_value(*text) : Glib::ustring());
  return cells;
}

bool isHidden(const Args &args, int listColumn) {
  for (int hidden : args.hideColumns)
    if (hidden == listColumn)
      return true;
  return false;
}

Gtk::TreeViewColumn *
toggleColumn(const Glib::ustring &title, const ListColumns &columns, bool radio,
             const sigc::slot<void, const Glib::ustring &> &onToggled) {
  auto *renderer = Gtk::make_managed<Gtk::CellRendererToggle>();
  renderer->set_radio(radio);
  renderer->set_activatable(true);
  renderer->signal_toggled().connect(onToggled);
  auto *column = Gtk::make_managed<Gtk::TreeViewColumn>(title.make_valid());
  column->pack_start(*renderer, false);
  column->add_attribute(renderer->property_active(), columns.on);
  column->set_resizable(false);
  return column;
}

Gtk::TreeViewColumn *
textColumn(const Glib::ustring &title,
           const Gtk::TreeModelColumn<Glib::ustring> &text) {
  auto *renderer = Gtk::make_managed<Gtk::CellRendererText>();
  renderer->property_editable() = false;
  auto *column = Gtk::make_managed<Gtk::TreeViewColumn>(title.make_valid());
  column->pack_start(*renderer, true);
  column->set_cell_data_func(
      *renderer, [renderer, &text](Gtk::CellRenderer *,
                                   const Gtk::TreeModel::iterator &row) {
        // The toolkit warns about, and the accessibility bus refuses, text
        // that is not UTF-8; the store keeps the cell as given, for the
        // answer.
        renderer->property_text() = row->get_value(text).make_valid();
      });
  column->set_resizable(true);
  return column;
}

// The toolkit's own Enter first makes the cursor row the whole selection,
// which loses the other rows of a multiple selection, and flips the toggle
// in the cursor row of a check or radio list. Here Enter answers the dialog
// as OK does, and Space toggles.
bool activateOnEnter(Gtk::TreeView &view, const GdkEventKey *key) {
  if (key->keyval != GDK_KEY_Return && key->keyval != GDK_KEY_KP_Enter &&
      key->keyval != GDK_KEY_ISO_Enter)
    return false;
  Gtk::TreePath path;
  Gtk::TreeViewColumn *column = nullptr;
  view.get_cursor(path, column);
  if (path.empty())
    return false;
  gtk_tree_view_row_activated(view.gobj(), path.gobj(),
                              column ? column->gobj() : nullptr);
  return true;
}

void addColumns(Gtk::TreeView &view, const Args &args,
                const ListColumns &columns,
                const sigc::slot<void, const Glib::ustring &> &onToggled) {
  for (std::size_t c = 0; c < args.columns.size(); ++c) {
    const Glib::ustring &title = args.columns[c];
    const auto *text = columns.textOf[c];
    Gtk::TreeViewColumn *column =
        text ? textColumn(title, *text)
             : toggleColumn(title, columns, args.radiolist, onToggled);
    column->set_visible(!isHidden(args, static_cast<int>(c) + 1));
    view.append_column(*column);
  }
}

// A check or radio list answers with the rows that are on, a plain list
// with its selected rows.
std::vector<RowCells> chosenRows(Gtk::TreeView &view,
                                 const Glib::RefPtr<Gtk::ListStore> &store,
                                 const ListColumns &columns, bool withToggles) {
  std::vector<RowCells> chosen;
  if (withToggles) {
    for (const Gtk::TreeRow &row : store->children())
      if (row.get_value(columns.on))
        chosen.push_back(cellsOf(row, columns));
  } else {
    for (const Gtk::TreePath &path : view.get_selection()->get_selected_rows())
      chosen.push_back(cellsOf(*store->get_iter(path), columns));
  }
  return chosen;
}

// The message for a list that cannot be built, or null.
const char *columnError(const Args &args) {
  if (args.columns.empty())
    return "--list requires --column";
  if ((args.checklist || args.radiolist) && args.columns.size() < 2)
    return "--checklist/--radiolist need a toggle column followed by at "
           "least one more";
  return nullptr;
}

} // namespace

int runList(const Args &args) {
  if (const char *error = columnError(args))
    return printError(error);
  const std::size_t columnCount = args.columns.size();
  const bool withToggles = args.checklist || args.radiolist;

  const ListColumns columns(columnCount, withToggles);
  const Glib::RefPtr<Gtk::ListStore> store = Gtk::ListStore::create(columns);
  fillRows(*store.get(), columns, args);

  Gtk::Dialog dialog;
  frameWindow(dialog, args, "Select items from the list");
  if (args.width <= 0 && args.height <= 0)
    dialog.set_default_size(400, 300);
  frameContent(dialog, args);

  auto onToggled = [&](const Glib::ustring &path) {
    const Gtk::TreeIter toggled = store->get_iter(path);
    if (!toggled)
      return;
    if (args.radiolist) {
      for (Gtk::TreeRow row : store->children())
        if (row.get_value(columns.on))
          row.set_value(columns.on, false);
      toggled->set_value(columns.on, true);
    } else {
      toggled->set_value(columns.on, !toggled->get_value(columns.on));
    }
  };
  auto onRowActivated = [&](const Gtk::TreePath &, Gtk::TreeViewColumn *) {
    dialog.response(Gtk::RESPONSE_OK);
  };

  Gtk::ScrolledWindow scroller;
  Gtk::TreeView view(store);
  view.set_headers_visible(!args.hideHeader);
  addColumns(view, args, columns, onToggled);
  view.get_selection()->set_mode(args.multiple && !withToggles
                                     ? Gtk::SELECTION_MULTIPLE
                                     : Gtk::SELECTION_SINGLE);
  view.signal_row_activated().connect(onRowActivated);
  if (withToggles || args.multiple)
    view.signal_key_press_event().connect(
        [&view](GdkEventKey *key) { return activateOnEnter(view, key); },
        false);

  scroller.set_shadow_type(Gtk::SHADOW_IN);
  scroller.add(view);
  dialog.get_content_area()->pack_start(scroller, Gtk::PACK_EXPAND_WIDGET);
  addCancelOk(dialog, args);

  const int status = exitStatus(runFrame(dialog, args));
  if (status != 0)
    return status;

  return printResult(outputLine(chosenRows(view, store, columns, withToggles),
                                printedColumns(static_cast<int>(columnCount),
                                               withToggles, args.printColumn),
                                args.separator));
}

} // namespace vyn::dialogs
