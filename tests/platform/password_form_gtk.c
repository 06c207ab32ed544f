/* A small GTK program with a normal text field and a password field, for the tests of password
 * field detection. Prints the screen centre of each field once shown:
 *   normal <x> <y>
 *   password <x> <y>
 */
#include <gtk/gtk.h>
#include <stdio.h>

static GtkWidget* normal_entry;
static GtkWidget* password_entry;

static void print_centre(const char* name, GtkWidget* entry) {
  GtkAllocation allocation;
  gint x = 0, y = 0;
  gtk_widget_get_allocation(entry, &allocation);
  gdk_window_get_origin(gtk_widget_get_window(entry), &x, &y);
  /* Entries without a window of their own are placed inside their parent's. */
  if (!gtk_widget_get_has_window(entry)) {
    x += allocation.x;
    y += allocation.y;
  }
  printf("%s %d %d\n", name, x + allocation.width / 2, y + allocation.height / 2);
}

static gboolean report(gpointer data) {
  (void)data;
  print_centre("normal", normal_entry);
  print_centre("password", password_entry);
  fflush(stdout);
  return G_SOURCE_REMOVE;
}

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "Sign in");
  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
  normal_entry = gtk_entry_new();
  password_entry = gtk_entry_new();
  gtk_entry_set_visibility(GTK_ENTRY(password_entry), FALSE);
  gtk_box_pack_start(GTK_BOX(box), normal_entry, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(box), password_entry, FALSE, FALSE, 0);
  gtk_container_add(GTK_CONTAINER(window), box);
  gtk_window_set_default_size(GTK_WINDOW(window), 400, 120);
  gtk_window_move(GTK_WINDOW(window), 200, 300);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
  gtk_widget_show_all(window);
  gtk_window_present(GTK_WINDOW(window));
  g_timeout_add(300, report, NULL);
  gtk_main();
  return 0;
}
