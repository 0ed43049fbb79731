/* gmime_save FILE DIR: parses a message with GMime and writes every leaf
 * part decoded into DIR: a part with a file name under that name, any other
 * as part-N. FILE "-" reads standard input. The GMime peer of bench/compare. */
#include <fcntl.h>
#include <gmime/gmime.h>
#include <stdio.h>
#include <string.h>

static const char *target_dir;
static int part_count;

static void save_part(GMimeObject *parent, GMimeObject *part, gpointer user_data) {
  (void)parent;
  (void)user_data;
  if (!GMIME_IS_PART(part)) return;
  ++part_count;
  const char *name = g_mime_part_get_filename(GMIME_PART(part));
  char path[4096];
  if (name != NULL && strchr(name, '/') == NULL && strcmp(name, "..") != 0)
    snprintf(path, sizeof path, "%s/%s", target_dir, name);
  else
    snprintf(path, sizeof path, "%s/part-%d", target_dir, part_count);
  GMimeStream *out = g_mime_stream_fs_open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644, NULL);
  if (out == NULL) {
    fprintf(stderr, "gmime_save: cannot write %s\n", path);
    return;
  }
  GMimeDataWrapper *content = g_mime_part_get_content(GMIME_PART(part));
  if (content != NULL) g_mime_data_wrapper_write_to_stream(content, out);
  g_mime_stream_flush(out);
  g_object_unref(out);
}

int main(int argc, char **argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: gmime_save FILE DIR\n");
    return 2;
  }
  target_dir = argv[2];
  g_mime_init();
  GMimeStream *in = strcmp(argv[1], "-") == 0 ? g_mime_stream_pipe_new(0)
                                              : g_mime_stream_fs_open(argv[1], O_RDONLY, 0, NULL);
  if (in == NULL) {
    fprintf(stderr, "gmime_save: cannot read %s\n", argv[1]);
    return 1;
  }
  GMimeParser *parser = g_mime_parser_new_with_stream(in);
  GMimeMessage *message = g_mime_parser_construct_message(parser, NULL);
  if (message == NULL) {
    fprintf(stderr, "gmime_save: no message in %s\n", argv[1]);
    return 1;
  }
  g_mime_message_foreach(message, save_part, NULL);
  g_object_unref(message);
  g_object_unref(parser);
  g_object_unref(in);
  g_mime_shutdown();
  return 0;
}
