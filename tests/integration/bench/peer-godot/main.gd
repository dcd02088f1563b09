# The peer engine's frame of the scene Kelvaran_mission_draw_bench wrote: the same meshes at the same
# placements, seen by the same camera, lit by four lights (the sun with shadows and three omni lights, at the
# visible local lights where the scene has them), with screen-space ambient occlusion and a sky. Arguments
# after "--": scene=<folder> and optionally frames=<timed frames> (120 unless given). Prints "peer frame <ms> ms over <n> frames" for the frames after a warm-up,
# writes godot.png of the last one into the folder, and quits.
extends Spatial

const WARM_FRAMES = 60
var timed_frames = 120

var folder = ""
var frame = 0
var start_usec = 0


func _ready():
	for argument in OS.get_cmdline_args():
		if argument.begins_with("scene="):
			folder = argument.substr(6, argument.length() - 6)
		elif argument.begins_with("frames=") and int(argument.substr(7, argument.length() - 7)) > 0:
			timed_frames = int(argument.substr(7, argument.length() - 7))
	if folder == "" or not load_scene():
		printerr("peer: no scene to draw (scene=<folder> with scene.txt)")
		get_tree().quit(1)


func parse_floats(parts, from):
	var values = []
	for i in range(from, parts.size()):
		values.append(float(parts[i]))
	return values


# Our OBJ: positions, normals and triangles, every index shared by position and normal.
func load_obj(path):
	var file = File.new()
	if file.open(path, File.READ) != OK:
		return null
	var vertices = PoolVector3Array()
	var normals = PoolVector3Array()
	var indices = PoolIntArray()
	while not file.eof_reached():
		var parts = file.get_line().split(" ", false)
		if parts.size() < 4:
			continue
		if parts[0] == "v":
			vertices.append(Vector3(float(parts[1]), float(parts[2]), float(parts[3])))
		elif parts[0] == "vn":
			normals.append(Vector3(float(parts[1]), float(parts[2]), float(parts[3])))
		elif parts[0] == "f":
			for k in range(1, 4):
				indices.append(int(parts[k].split("/")[0]) - 1)
	file.close()
	var arrays = []
	arrays.resize(Mesh.ARRAY_MAX)
	arrays[Mesh.ARRAY_VERTEX] = vertices
	if normals.size() == vertices.size():
		arrays[Mesh.ARRAY_NORMAL] = normals
	arrays[Mesh.ARRAY_INDEX] = indices
	var mesh = ArrayMesh.new()
	mesh.add_surface_from_arrays(Mesh.PRIMITIVE_TRIANGLES, arrays)
	var material = SpatialMaterial.new()
	# A colour per mesh, as our materials differ per mesh.
	var hue = float(path.hash() % 1000) / 1000.0
	material.albedo_color = Color.from_hsv(hue, 0.5, 0.7)
	mesh.surface_set_material(0, material)
	return mesh


func load_scene():
	var file = File.new()
	if file.open(folder.plus_file("scene.txt"), File.READ) != OK:
		return false
	var meshes = {}
	var lights = []
	while not file.eof_reached():
		var parts = file.get_line().split(" ", false)
		if parts.size() == 0:
			continue
		if parts[0] == "camera":
			var v = parse_floats(parts, 1)
			var camera = Camera.new()
			var at = Vector3(v[0], v[1], v[2])
			camera.fov = v[9]
			camera.near = v[10]
			camera.far = v[11]
			add_child(camera)
			camera.look_at_from_position(at, at + Vector3(v[3], v[4], v[5]), Vector3(v[6], v[7], v[8]))
			camera.current = true
		elif parts[0] == "mesh":
			var name = parts[1]
			if not meshes.has(name):
				meshes[name] = load_obj(folder.plus_file(name))
			var v = parse_floats(parts, 2)
			var instance = MeshInstance.new()
			instance.mesh = meshes[name]
			instance.transform = Transform(Vector3(v[0], v[1], v[2]), Vector3(v[3], v[4], v[5]),
				Vector3(v[6], v[7], v[8]), Vector3(v[9], v[10], v[11]))
			add_child(instance)
		elif parts[0] == "light":
			lights.append(parse_floats(parts, 1))
	file.close()

	var sun = DirectionalLight.new()
	sun.shadow_enabled = true
	sun.directional_shadow_mode = DirectionalLight.SHADOW_PARALLEL_2_SPLITS
	sun.rotation_degrees = Vector3(-50, -30, 0)
	add_child(sun)
	var camera_at = get_viewport().get_camera().global_transform.origin
	for i in range(3):
		var omni = OmniLight.new()
		if i < lights.size():
			var light = lights[i]
			omni.transform.origin = Vector3(light[1], light[2], light[3])
			omni.omni_range = light[4]
			omni.light_color = Color8(int(light[5]), int(light[6]), int(light[7]))
		else:
			# Where the scene has fewer: lights along the fight in front of the camera.
			omni.transform.origin = Vector3(camera_at.x + (i - 1) * 600.0, 200.0, 100.0)
			omni.omni_range = 800.0
		add_child(omni)

	var environment = Environment.new()
	environment.background_mode = Environment.BG_SKY
	environment.background_sky = ProceduralSky.new()
	environment.ambient_light_color = Color(0.4, 0.35, 0.3)
	environment.ssao_enabled = true
	var world = WorldEnvironment.new()
	world.environment = environment
	add_child(world)
	return true


func _process(_delta):
	frame += 1
	if frame == WARM_FRAMES:
		start_usec = OS.get_ticks_usec()
	elif frame == WARM_FRAMES + timed_frames:
		var ms = float(OS.get_ticks_usec() - start_usec) / 1000.0 / timed_frames
		print("peer frame %.3f ms over %d frames" % [ms, timed_frames])
		var image = get_viewport().get_texture().get_data()
		image.flip_y()
		image.save_png(folder.plus_file("godot.png"))
		get_tree().quit(0)
