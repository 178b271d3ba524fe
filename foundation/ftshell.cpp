/*
 * Defines the one shared shell_view, whose hooks all start empty.
 */
#include "ftshell.h"

ft_ShellView shell_view;
