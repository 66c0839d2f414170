// Two passes over one parameter table; g_unused is read by no pass, pass 1 reads few.
#technique Tec

#common
uniform mat4 g_m;
uniform vec4 g_color = vec4(1.0, 1.0, 1.0, 1.0);
uniform float g_f[4];
uniform vec4 g_v[3];
uniform bool g_on = true;
uniform int g_n;
uniform float g_unused;

#pass 0
#vertex
void main() { gl_Position = g_m * vec4(g_f[0]); }
#fragment
out vec4 c;
void main() { c = g_on ? g_color * float(g_n) : g_v[0]; }

#pass 1 blend=alpha zwrite=off
#vertex
void main() { gl_Position = g_m * vec4(1.0); }
#fragment
out vec4 c;
void main() { c = g_color; }
