/* A guard against starting the GUI toolkit, loaded with LD_PRELOAD: each of GTK's and GDK's
   start functions names itself on standard error and aborts the process. */
#include <stdio.h>
#include <stdlib.h>

static void refuse(const char* name)
{
    fprintf(stderr, "GTK initialisation: %s\n", name);
    fflush(stderr);
    abort();
}

void gtk_init(void) { refuse("gtk_init"); }
int gtk_init_check(void) { refuse("gtk_init_check"); return 0; }
int gtk_init_with_args(void) { refuse("gtk_init_with_args"); return 0; }
void* gdk_display_open(void) { refuse("gdk_display_open"); return NULL; }
